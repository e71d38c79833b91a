; The playback code: PlaybackStart, the frame cycle (refill, wait, draw) and
; the end of the clip. It runs from RAM at playback_start; start-up copies
; one of its two forms there and writes the VDP ports and the two per-clip
; counts into the operands the patch table lists. The padded form spends two
; NOPs before each 8-byte burst of a changed block: a machine without the
; VDP wait state then draws a changed block in the same 1011 T-states that
; the unpadded form takes on a machine with it.
;
; Registers while playing: DE read pointer into the sound buffer, IY the
; sound_base (window address of the first byte copied into the current
; half). OutputSample uses A, B and C. In DrawFrame: HL block data, DE' the
; BlockAddressTable entry, HL' the bitmap byte, A' the bitmap bits still to
; test, B' the bits left in this byte, C' the bitmap bytes left.
;
; Every instruction of a timed path carries its T-states (M1 wait included).
; Samples go out 487-577 T-states apart with the padded form (487-571 with
; the unpadded one on a machine without the VDP wait state; with it, the
; unpadded form keeps the padded figures): within a refill step 507 and 511,
; in the wait 509, between blocks 493-508 (493-502 unpadded), and a bitmap
; byte's end adds 69 to one of them. Every block, changed or not, sends its
; first sample 73 T-states in, so a changed block splits its 1011 T-states
; into 503 and 508 around its second sample (991 into 493 and 498), and an
; unchanged block's spacing is 502 in both forms: the longest spacing is
; 508 + 69 (502 + 69 unpadded) across a byte's end, the shortest the 487
; into the frame cycle. The builder allows 589 at most.
;
; A 50 Hz machine with the VDP wait state counts about 2032 at calibration,
; above PADDING_THRESHOLD, and so plays the padded form although each VDP
; access costs one T-state more: its changed blocks take 1031 T-states, not
; the 1011 the builder assumes, and its samples go out up to 587 apart,
; still within 589.
;
; make's engine (MAKE_ENGINE) reads records that list their changed blocks
; in the area's order, each short stretch of them block by block with its
; VRAM address, each longer one as runs of bytes, 11 to a sample period
; (see item), and spends no time on the others: a listed block takes 1031
; T-states (1011 unpadded), its samples 510 and 521 apart (500 and 511
; unpadded without the wait state); a whole redraw as runs takes three
; quarters of the time. The longest spacing of its frame cycle is the 533
; from a block or a run into a run. Its cycle waits first and refills
; after, just before the drawing, with as many steps as the record before
; asked for (its last byte; the header's for the first record), so that a
; record that changes little spends little on the refill too. Start-up goes
; straight into the refill. Its interrupts come only where the engine opens
; a window for one instruction, each some 160 T-states before a sample's
; volume A (between items: 166 before a block's, 178 before a run's; once
; a refill step and once an extra wait pass: 151 and 160), never inside a
; sample and never between the two bytes of a VRAM address: its tick hook
; sends that sample itself (ram_routines).
;
; make's engine keeps its sound in the alternate registers (MAKE_SAMPLE):
; DE' the read pointer, C' the PSG's write port, B', H' and L' the
; sample's own; each sample it sends from the main ones costs 173 T-states
; with the two EXX, and comes where the other engines' would, its volume A
; 31 later (its B and C follow 31 and 62 after A). The main registers draw
; and refill: HL the record or the copy's source, DE the copy's destination
; or a listed block's VRAM address (E a run's periods to go), C the VDP's
; data port throughout the drawing, IXH the refill steps to go.
;
; Labels hold RAM addresses ($ + reloc); relative jumps subtract reloc again.

; PlaybackStart (in RAM behind ClearColourTable, shared by both forms):
; every variable from the header copy, the first 512 sound bytes into half
; 0, the clock at zero (interrupts are off; make's engine then starts it at
; a frame's interrupt, in StartClock); then on into the frame cycle.
playback_start_image:
        ld hl,(frame_count)
        ld (frames_left),hl
        xor a
        ld (buffer_select),a
        ld (frame_bank),a
        ld hl,first_frame_record
        ld (frame_pointer),hl
        ld iy,(sound_address)
        ld a,(sound_bank)
        ld (sound_window_bank),a
        ld (SOUND_BANK_1),a
        inc a
        ld (SOUND_BANK_2),a
        push iy
        pop hl
        ld de,sound_half_0
        ld bc,512
        ldir
        ld de,sound_half_0
        xor a
        ld (tick_count),a
        ld (frame_start_tick),a
        IF MAKE_ENGINE
        jp start_clock                  ; as long as the other engine's last store
        ELSE
        ld (current_duration),a
        ENDIF
playback_start_length equ $ - playback_start_image

PLAYBACK MACRO padded
        LOCAL code, reloc, frame_cycle, refill_step, no_sound_wrap
        LOCAL sound_wrap_done, wait, clip_end, repeat, repeat_tick, repeat_same
        LOCAL draw_frame, bit_loop, burst_1, burst_2, unchanged, byte_end
        LOCAL no_frame_wrap, frame_wrap_done, units, bitmap_1, bitmap_2
        LOCAL control_1, control_2, control_3, control_4, data_1, data_2
        LOCAL code_end, patches, output_sample, sample_call, sample_sent
        LOCAL block, item, items_done, refill_lead
        LOCAL run, run_period, item_end, control_5
code:
reloc   equ playback_start + playback_start_length - code

; --- the frame cycle ---------------------------------------------------------
; Fixed part: 2486 T-states and 5 samples, plus 1018 per refill step, 509
; per extra wait pass and the drawing (502 per unchanged block, 1011 or 991
; per changed one, 69 per bitmap byte); make's engine: 2495, 1018 per step
; and 1031 or 1011 per listed block. A sound_base wrap adds 34 (16K) or
; 24 (8K types), a frame pointer wrap 20. The spacings noted below run from
; one sample's first instruction to the next one's.
frame_cycle equ $ + reloc
        IF MAKE_ENGINE
        nop                             ;   5  (interrupts come in the windows below)
        ELSE
        ei                              ;   5
        ENDIF
        ld a,(sound_window_bank)        ;  14
        ld (SOUND_BANK_1),a             ;  14
        inc a                           ;   5
        ld (SOUND_BANK_2),a             ;  14  sound window mapped
sample_call equ $ + reloc
        call output_sample              ; 202  487 since the last sample

; RefillBuffer: the other half gets the bytes from the next one to play on.
        ld hl,buffer_select             ;  11
        ld a,(hl)                       ;   8
        xor 1                           ;   8
        ld (hl),a                       ;   8
        add a,a                         ;   5
        add a,a                         ;   5
        add a,a                         ;   5
        add a,SOUND_HALF_0_HIGH         ;   8  high byte of the new half
        IF MAKE_ENGINE
; (The sound is in the alternate registers here: the copy runs in the main
; ones, its step count in IXH.)
        ld d,a                          ;   5
        ld e,0                          ;   8  DE = start of the new half
        exx                             ;   5
        ld h,a                          ;   5
        ld l,e                          ;   5
        push hl                         ;  12  kept for the read pointer
        xor 8                           ;   8  high byte of the old half
        ld l,a                          ;   5
        ld a,d                          ;   5
        sub l                           ;   5
        ld h,a                          ;   5
        ld l,e                          ;   5
        push hl                         ;  12  bytes of the old half played
        exx                             ;   5
        pop bc                          ;  11
        add iy,bc                       ;  17  ROM address of the next byte to play
        push iy                         ;  17
        pop hl                          ;  11  HL = copy source
        ldi                             ;  18
        ldi                             ;  18
        ldi                             ;  18
        ldi                             ;  18
units   equ $ + reloc + 2
        ld ixh,0                        ;  13  buffer_units (patched)
        jr $+2                          ;  13
        inc bc                          ;   7
        inc bc                          ;   7  (delay)  500
refill_step equ $ + reloc
        MAKE_SAMPLE_EXX                 ; 173
        REPT 18
        ldi                             ; 324  (18 × 18)
        ENDM
        nop                             ;   5
        nop                             ;   5  (delay)  507
        MAKE_SAMPLE_EXX                 ; 173
        REPT 14
        ldi                             ; 252  (14 × 18)
        ENDM
        ei                              ;   5
        inc bc                          ;   7  a pending tick is taken here, 151 before the next
        di                              ;   5  step's volume A (169 after the last step)
        ldi                             ;  18
        ldi                             ;  18
        inc bc                          ;   7
        nop                             ;   5  (delay)
        dec ixh                         ;  10
        jp nz,refill_step               ;  11  511; 1018 per step
        ELSE
        ld h,a                          ;   5
        ld l,e                          ;   5
        push hl                         ;  12  kept for the read pointer
        exx                             ;   5
        ld d,a                          ;   5
        ld e,0                          ;   8  DE' = start of the new half
        exx                             ;   5
        xor 8                           ;   8  high byte of the old half
        ld c,a                          ;   5
        ld a,d                          ;   5
        sub c                           ;   5
        ld b,a                          ;   5
        ld c,e                          ;   5  BC = bytes of the old half played
        add iy,bc                       ;  17  ROM address of the next byte to play
        push iy                         ;  17
        exx                             ;   5
        pop hl                          ;  11  HL' = copy source
        ldi                             ;  18
        ldi                             ;  18
        ldi                             ;  18
        ldi                             ;  18
        exx                             ;   5
units   equ $ + reloc + 1
        ld l,0                          ;   8  buffer_units (patched)
        ld b,3                          ;   8
        djnz $                          ;  37  (delay)  500
refill_step equ $ + reloc
        OUTPUT_SAMPLE                   ; 163
        exx                             ;   5
        REPT 18
        ldi                             ; 324  (18 × 18)
        ENDM
        exx                             ;   5
        nop                             ;   5
        nop                             ;   5  (delay)  507
        OUTPUT_SAMPLE                   ; 163
        exx                             ;   5
        REPT 16
        ldi                             ; 288  (16 × 18)
        ENDM
        exx                             ;   5
        jr $+2                          ;  13
        jr $+2                          ;  13
        ld c,0                          ;   8  (delay)
        dec l                           ;   5
        jp nz,refill_step               ;  11  511; 1018 per step
        ENDIF
        call output_sample              ; 202  529
        IF MAKE_ENGINE
        exx                             ;   5
        ENDIF
        pop hl                          ;  11
        ld a,e                          ;   5
        sub l                           ;   5  samples played since the copy began
        ld e,a                          ;   5
        ld d,h                          ;   5  read pointer: as far into the new half
        IF MAKE_ENGINE
        exx                             ;   5  (10 less in draw_frame's delay)
        ENDIF
        push iy                         ;  17
        pop hl                          ;  11
        IF ROMTYPE = 0
        bit 7,h                         ;  10  sound_base at 0x8000 or above?
        ELSE
        bit 5,h                         ;  10  sound_base at 0x6000 or above?
        ENDIF
        jr z,no_sound_wrap - reloc      ;  13 / 8
        IF ROMTYPE = 0
        ld bc,0xC000                    ;  11  -0x4000
        ELSE
        ld bc,0xE000                    ;  11  -0x2000
        ENDIF
        add iy,bc                       ;  17
        ld hl,sound_window_bank         ;  11
        inc (hl)                        ;  12
        jr sound_wrap_done - reloc      ;  13  wrap: 72 T-states
no_sound_wrap equ $ + reloc
        ld b,1                          ;   8
        djnz $                          ;   9
        IF ROMTYPE = 0
        ld b,0                          ;   8  (delay) no wrap: 38, 34 less
        ELSE
        jr $+2                          ;  13
        nop                             ;   5  (delay) no wrap: 48, 24 less
        ENDIF
sound_wrap_done equ $ + reloc
        IF MAKE_ENGINE
        jp draw_frame                   ;  11
        ds 4                            ;      (the wait where the other engines have it)
        ELSE
        ld b,12                         ;   8
        djnz $                          ; 163
        inc hl                          ;   7
        nop                             ;   5  (delay)
        ENDIF

; Wait until the frame on screen has had its ticks: (T - S) mod 256 >= L.
wait    equ $ + reloc
        call output_sample              ; 202  492 (16K, 502 8K) without a wrap
        ld hl,(frames_left)             ;  17
        ld a,h                          ;   5
        or l                            ;   5
        jp z,clip_end                   ;  11
        ld hl,tick_count                ;  11
        ld a,(hl)                       ;   8  T
        inc hl                          ;   7
        sub (hl)                        ;   8  T - S
        inc hl                          ;   7
        cp (hl)                         ;   8  against L
        IF MAKE_ENGINE
        jp nc,refill_lead               ;  11  300 to here
        ELSE
        jp nc,draw_frame                ;  11  300 to here
        ENDIF
        IF MAKE_ENGINE
        jp wait_window                  ;  11  (and back to the wait from there)
        ds 3                            ;      (as long as the other engines' delay)
        ELSE
        ld b,13                         ;   8
        djnz $                          ; 177
        jr $+2                          ;  13  (delay)
        ENDIF
        jp wait                         ;  11  509 per extra pass

; DrawFrame: the next frame record into VRAM, with interrupts off but for
; one instruction after each bitmap byte (after each block and each run in
; make's engine).
draw_frame equ $ + reloc
        ld hl,(frames_left)             ;  17
        dec hl                          ;   7
        ld (frames_left),hl             ;  17
        IF MAKE_ENGINE
        ld b,7                          ;   8
        djnz $                          ;  93
        jr $+2                          ;  13
        nop                             ;   5  (delay)
        call output_sample              ; 202  490 after the refill's last (16K;
                                        ;      500 8K), 524 with a sound wrap
        ELSE
        ld b,10                         ;   8
        djnz $                          ; 135
        jp $ + reloc + 3                ;  11  (delay)
        call output_sample              ; 202  495
        ENDIF
        ld a,(frame_bank)               ;  14
        MAP_FRAME_WINDOW                ;  92
        ld hl,(frame_pointer)           ;  17
        IF MAKE_ENGINE
; make's records: the changed blocks in the area's order, as items, each
; led by a byte m: 0xFF a listed block, its VRAM address (low byte, then
; high byte with the write bit) and its 8 pattern and 8 colour bytes; 1 to
; 40 a run of bytes, [VRAM write address, low byte first] [11m + 8 bytes],
; a stretch of the pattern or the colour table written at the VDP's pace
; with a sample every 11 bytes; 0 the end of them. The screen is so drawn
; from top to bottom, however its blocks are written, and unchanged blocks
; cost nothing. DE keeps a listed block's address for its colours, E
; counts a run's periods.
        ld b,6                          ;   8
        djnz $                          ;  79
        nop                             ;   5
        inc bc                          ;   7  (delay)
data_1  equ $ + reloc + 1
        ld c,0                          ;   8  the VDP's data port (patched); the first block's sample: 534,
                                        ;      a first run's 515, no item: 489 (8K), 499 (16K)

; An item's first sample comes 89 T-states in for a listed block, 101 for
; a run: after a block or a run, 521 and 533 from the sample before.
item    equ $ + reloc
        di                              ;   5
        ld a,(hl)                       ;   8  m
        inc hl                          ;   7
        or a                            ;   5
        jp z,items_done                 ;  11
        jp p,run                        ;  11
; a listed block: 1031 T-states (1011 unpadded), its samples 510 and 521
; apart (500 and 511 unpadded)
block   equ $ + reloc
        ld a,(hl)                       ;   8
control_1 equ $ + reloc + 1
        out (0),a                       ;  12
        inc hl                          ;   7
        ld e,a                          ;   5
        nop                             ;   5
        nop                             ;   5  (delay)
        MAKE_SAMPLE_EXX                 ; 173  89 into the block (the
                                        ;      address's second byte follows: no tick comes between)
        ld a,(hl)                       ;   8
control_2 equ $ + reloc + 1
        out (0),a                       ;  12  VRAM address of its patterns
        inc hl                          ;   7
        ld d,a                          ;   5
        IF padded
        nop                             ;   5
        nop                             ;   5
        ENDIF
        ld b,8                          ;   8  to the data port
burst_1 equ $ + reloc
        outi                            ;  18
        jp nz,burst_1                   ;  11  232 for the burst
        ld a,e                          ;   5
control_3 equ $ + reloc + 1
        out (0),a                       ;  12
        ld a,d                          ;   5
        add a,0x20                      ;   8
control_4 equ $ + reloc + 1
        out (0),a                       ;  12  VRAM address of its colours
        jr item_end - reloc             ;  13  510 after the first sample (500 unpadded)

; a run: 533 + 514m T-states (its m + 1 samples 514 apart); against 1031
; for each of a listed one's blocks.
run     equ $ + reloc
        ld e,a                          ;   5  periods to go
control_5 equ $ + reloc + 1
        ld c,0                          ;   8  the control port (patched)
        outi                            ;  18
        outi                            ;  18  the run's VRAM address
        dec c                           ;   5  the data port again; 101 to its first sample
run_period equ $ + reloc
        MAKE_SAMPLE_EXX                 ; 173
        IF padded
        jp $ + reloc + 3                ;  11  (a wait state for each of its 11 bytes)
        ENDIF
        REPT 3
        outi                            ;  18
        jr $+2                          ;  13
        ENDM
        REPT 7
        outi                            ;  18
        jp $ + reloc + 3                ;  11  (the VDP's pace: 29 or more from byte to byte)
        ENDM
        outi                            ;  18  the eleventh: 314 for the burst
        dec e                           ;   5
        jp nz,run_period                ;  11  514 per period (503 unpadded)

; The end of every item: a block's second sample and its colours, or a
; run's last period and its last 8 bytes, at the VDP's pace with no count
; to keep (C is the data port throughout the drawing).
item_end equ $ + reloc
        MAKE_SAMPLE_EXX                 ; 173
        IF padded
        nop                             ;   5
        nop                             ;   5
        ENDIF
        REPT 6
        outi                            ;  18
        jr $+2                          ;  13
        ENDM
        outi                            ;  18
        jp $ + reloc + 3                ;  11
        outi                            ;  18  233 for the 8 bytes
        ei                              ;   5
        jp item                         ;  11  a pending tick is taken here
items_done equ $ + reloc
        jr $+2                          ;  13
        ld b,0                          ;   8  (delay)
        IF ROMTYPE = 0
        nop                             ;   5
        nop                             ;   5  (delay; the 8K types' sound wrap is 10 shorter)
        ENDIF
                                        ;      after the last item: 507 (8K), 517 (16K)
        ELSE
bitmap_1 equ $ + reloc + 1
        ld bc,0                         ;  11  bitmap_bytes (patched)
        push hl                         ;  12
        add hl,bc                       ;  12  HL = block data
        ld b,3                          ;   8
        djnz $                          ;  37  (delay)
        exx                             ;   5
        pop hl                          ;  11  HL' = bitmap
        ld de,block_address_table       ;  11
bitmap_2 equ $ + reloc + 1
        ld bc,0x0800                    ;  11  8 bits; bitmap_bytes (patched)
        ex af,af'                       ;   5
        ld a,(hl)                       ;   8
        ex af,af'                       ;   5
        di                              ;   5
        jr bit_loop - reloc             ;  13  the first block's sample: 534

; an unchanged block: 502 T-states, 23 of them in bit_loop
unchanged equ $ + reloc
        ex af,af'                       ;   5
        inc de                          ;   7
        inc de                          ;   7
        exx                             ;   5
        ld b,0                          ;   8  (delay)
        call output_sample              ; 202  73 into the block, as a changed one
        ld b,15                         ;   8
        djnz $                          ; 205
        jr $+2                          ;  13  (delay)
        exx                             ;   5
        djnz bit_loop - reloc           ;  14 / 9
        jr byte_end - reloc             ;  13

bit_loop equ $ + reloc
        ex af,af'                       ;   5
        add a,a                         ;   5  the block's change bit
        jr nc,unchanged - reloc         ;  13 / 8
; a changed block: 1011 T-states (991 unpadded)
        ex af,af'                       ;   5
        ld a,(de)                       ;   8
control_1 equ $ + reloc + 1
        out (0),a                       ;  12
        inc e                           ;   5  entries never straddle a page
        ld a,(de)                       ;   8
control_2 equ $ + reloc + 1
        out (0),a                       ;  12  VRAM address of its patterns
        exx                             ;   5
        OUTPUT_SAMPLE                   ; 163  73 into the block
        IF padded
        nop                             ;   5
        nop                             ;   5
        ENDIF
data_1  equ $ + reloc + 1
        ld bc,0x0800                    ;  11  8 bytes to the data port (patched)
burst_1 equ $ + reloc
        outi                            ;  18
        jp nz,burst_1                   ;  11  232 for the burst
        exx                             ;   5
        dec e                           ;   5
        ld a,(de)                       ;   8
control_3 equ $ + reloc + 1
        out (0),a                       ;  12
        inc e                           ;   5
        ld a,(de)                       ;   8
        add a,0x20                      ;   8
control_4 equ $ + reloc + 1
        out (0),a                       ;  12  VRAM address of its colours
        inc de                          ;   7
        exx                             ;   5
        inc bc                          ;   7
        nop                             ;   5  (delay)
        OUTPUT_SAMPLE                   ; 163  503 after the first (493 unpadded)
        IF padded
        nop                             ;   5
        nop                             ;   5
        ENDIF
data_2  equ $ + reloc + 1
        ld bc,0x0800                    ;  11  (patched)
burst_2 equ $ + reloc
        outi                            ;  18
        jp nz,burst_2                   ;  11  232
        exx                             ;   5
        djnz bit_loop - reloc           ;  14 / 9
        jr byte_end - reloc             ;  13
; the end of a bitmap byte: 69 T-states on top of its eight blocks
; (the 9 + 13 above for the 14 of the loop, and these 61)
byte_end equ $ + reloc
        ei                              ;   5
        inc hl                          ;   7  a pending tick is taken here
        di                              ;   5
        ex af,af'                       ;   5
        ld a,(hl)                       ;   8  next bitmap byte
        ex af,af'                       ;   5
        ld b,8                          ;   8
        dec c                           ;   5
        jr nz,bit_loop - reloc          ;  13 / 8
        exx                             ;   5
        nop                             ;   5
        IF ROMTYPE = 0
        nop                             ;   5
        nop                             ;   5  (delay; the 8K types' sound wrap is 10 shorter)
        ENDIF
        ENDIF
        call output_sample              ; 202  531 after an unchanged block (16K)
        ld c,(hl)                       ;   8  duration
        inc hl                          ;   7
        IF MAKE_ENGINE
        ld a,(hl)                       ;   8  the next record's refill steps
        ld (units),a                    ;  14
        inc hl                          ;   7
        ENDIF
        ld a,h                          ;   5
        cp 0x80                         ;   8
        jr c,no_frame_wrap - reloc      ;  13 / 8
        sub 0x40                        ;   8
        ld h,a                          ;   5
        ld a,(frame_bank)               ;  14
        inc a                           ;   5
        ld (frame_bank),a               ;  14
        jr frame_wrap_done - reloc      ;  13  wrap: 67
no_frame_wrap equ $ + reloc
        jr $+2                          ;  13
        jr $+2                          ;  13
        ld b,0                          ;   8  (delay) no wrap: 47, 20 less
frame_wrap_done equ $ + reloc
        ld (frame_pointer),hl           ;  17
        ld hl,frame_start_tick          ;  11
        ld a,(hl)                       ;   8  S
        inc hl                          ;   7
        add a,(hl)                      ;   8  S + L: when this frame became due
        ld (hl),c                       ;   8  L := its duration
        dec hl                          ;   7
        ld (hl),a                       ;   8
        IF MAKE_ENGINE
        ld b,7                          ;   8
        djnz $                          ;  93
        nop                             ;   5  (delay)
        jp wait                         ;  11  (+ 18 there: 497, 517 with a wrap)
        ELSE
        ld b,5                          ;   8
        djnz $                          ;  65  (delay)
        jp frame_cycle                  ;  11  (+ 52 + 18 there: 487)
        ENDIF

; OutputSample as a subroutine: 202 T-states with the call.
output_sample equ $ + reloc
        IF MAKE_ENGINE
        exx                             ;   5
        MAKE_SAMPLE                     ; 163  after the call's 18
sample_sent equ $ + reloc
        exx                             ;   5
        ELSE
        OUTPUT_SAMPLE                   ; 163  after the call's 18
sample_sent equ $ + reloc
        nop                             ;   5
        nop                             ;   5
        ENDIF
        ret                             ;  11

        IF MAKE_ENGINE
; make's engine refills after the wait, just before the drawing, with the
; steps the record before asked for: the wait comes here when the record is
; due. (Start-up goes straight into the frame cycle.)
refill_lead equ $ + reloc
        ld b,8                          ;   8
        djnz $                          ; 107
        jr $+2                          ;  13  (delay)
        jp frame_cycle                  ;  11  with the wait's 300 and the 52 + 18 there: 509
        ENDIF

; The end of the clip: the last picture stays, the sound stops; with a
; repeat pause, the clip starts again after that many ticks.
clip_end equ $ + reloc
        ld a,(repeat_ticks)
        IF MAKE_ENGINE
        call end_of_sound
        ENDIF
        or a
        jr nz,repeat - reloc
        jr $
repeat  equ $ + reloc
        ld b,a
        ld hl,tick_count
repeat_tick equ $ + reloc
        ld a,(hl)
repeat_same equ $ + reloc
        cp (hl)
        jr z,repeat_same - reloc
        djnz repeat_tick - reloc
        di
        jp clear_colour_table
code_end:

; The operands start-up writes: VDP control port (4; make's engine 5), VDP
; data port (2; make's engine 1), buffer_units (1), bitmap_bytes (2).
patches:
        dw control_1, control_2, control_3, control_4
        IF MAKE_ENGINE
        dw control_5
        dw data_1
        ELSE
        dw data_1, data_2
        ENDIF
        dw units
        IF MAKE_ENGINE = 0
        dw bitmap_1, bitmap_2
        ENDIF

        IF padded
padded_code             equ code
padded_length           equ code_end - code
padded_patches          equ patches
padded_frame_cycle      equ frame_cycle
padded_wait             equ wait
padded_draw_frame       equ draw_frame
        IF MAKE_ENGINE
padded_bit_loop         equ block
        ELSE
padded_bit_loop         equ bit_loop
        ENDIF
padded_clip_end         equ clip_end
padded_sample_call      equ sample_call
padded_output_sample    equ output_sample
padded_sample_sent      equ sample_sent
        ELSE
unpadded_code           equ code
unpadded_length         equ code_end - code
unpadded_patches        equ patches
unpadded_frame_cycle    equ frame_cycle
unpadded_wait           equ wait
unpadded_draw_frame     equ draw_frame
        IF MAKE_ENGINE
unpadded_bit_loop       equ block
        ELSE
unpadded_bit_loop       equ bit_loop
        ENDIF
unpadded_clip_end       equ clip_end
unpadded_sample_call    equ sample_call
unpadded_output_sample  equ output_sample
unpadded_sample_sent    equ sample_sent
        ENDIF
        ENDM

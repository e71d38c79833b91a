; The two small routines start-up copies into RAM before it gives up the
; BIOS: ClearColourTable (the restart point of every pass of the clip) and
; the TickHook (behind H.KEYI; make's engine's is the interrupt's own entry).
; Start-up writes the VDP ports into the operands marked below.

; ClearColourTable (22 bytes at 0xE000): every block shows colour 0 on
; colour 0, then on into PlaybackStart right behind it.
clear_colour_table_image:
cct_reloc equ clear_colour_table - clear_colour_table_image
        xor a
cct_control_1 equ $ + cct_reloc + 1
        out (0),a
        ld a,0x60
cct_control_2 equ $ + cct_reloc + 1
        out (0),a               ; VRAM write address 0x2000: the colour table
        ex (sp),hl
        ex (sp),hl              ; 40 T-states for the VDP
        ld d,0x18
        ld b,0
        xor a
cct_loop equ $ + cct_reloc
cct_data equ $ + cct_reloc + 1
        out (0),a               ; 12
        nop                     ;  5
        djnz cct_loop - cct_reloc ; 14: a byte every 31 T-states at least
        dec d
        jr nz,cct_loop - cct_reloc
clear_colour_table_length equ $ - clear_colour_table_image

        IF MAKE_ENGINE
; TickHook of make's engine at 60 Hz, the interrupt's own entry (mode 2, see
; interrupt_table): one sample period, 509 T-states from the interrupt's
; acknowledge (20) to RETI's end, in which it sends the next sample of the
; sound itself, 160 T-states in, where the interrupted path would have sent
; it (the engine takes its interrupts 160 T-states before a volume A, give
; or take 17). The sound then goes on evenly through every tick. It counts
; the tick, acknowledges the VDP and keeps every register but the sound's
; (DE' moves on past the sample; B', H' and L' are the sample's own). From
; the clip's end on, the jump before the sample passes it by.
tick_hook_image:
hook_reloc equ tick_hook - tick_hook_image
        push af                         ; 12
        exx                             ;  5  the sound's registers
        ld b,2                          ;  8
        djnz $                          ; 23
        inc hl                          ;  7  (delay)
hook_skip equ $ + hook_reloc + 1
        jr $+2                          ; 13  (MAKE_SAMPLE_BYTES from the clip's end on)
        MAKE_SAMPLE                     ; 163  its volume A 160 in
        ld a,(tick_count)               ; 14
        inc a                           ;  5
        ld (tick_count),a               ; 14
hook_status_port equ $ + hook_reloc + 1
        in a,(0)                        ; 12  acknowledges the interrupt
        ld b,12                         ;  8
        djnz $                          ; 163
        nop                             ;  5  (delay)
        exx                             ;  5
        pop af                          ; 11
        ei                              ;  5
        reti                            ; 16  509

; StartClock, the end of make's PlaybackStart (behind the hook): the clock
; starts with a frame. A frame that began during start-up is dropped, and
; the next one's interrupt counts tick 1 (and sends the first sample), so
; that each record begins at the same moment of its tick on every machine
; and every pass of the clip; then on into the frame cycle, which
; PlaybackStart's two forms both begin right behind it.
start_clock equ $ + hook_reloc
        ld (current_duration),a
        ld (hook_skip),a                ; the hooks send their samples again
        ld (fifty_hz_skip_1),a
        ld (fifty_hz_skip_2),a
        ld hl,FIFTY_HZ_FIRST_FRACTION
        ld (tick_fraction),hl
        exx
        ld de,sound_half_0              ; the sound's read pointer
        ld c,PSG_WRITE
        exx
        ld a,(hook_status_port)
        ld c,a
        in a,(c)
        ei
        halt
        jp playback_start + playback_start_length

; The rest of an extra pass of make's wait (209 T-states with the jump
; here), with interrupts on for one instruction: a pending tick is taken
; 160 T-states before the next pass's volume A, as the hook sends its own.
wait_window equ $ + hook_reloc
        ld b,8                          ;   8
        djnz $                          ; 107
        ld c,0                          ;   8  (delay)
        ei                              ;   5
        nop                             ;   5  a pending tick is taken here
        di                              ;   5
        ld b,2                          ;   8
        djnz $                          ;  23
        jr $+2                          ;  13
        nop                             ;   5  (delay)
        jp padded_wait                  ;  11  (the same address in both forms)

; At the clip's end the hooks go on counting ticks but send no sample, so
; that the sound stops.
end_of_sound equ $ + hook_reloc
        ld hl,hook_skip
        ld (hl),MAKE_SAMPLE_BYTES
        ld hl,fifty_hz_skip_1
        ld (hl),MAKE_SAMPLE_BYTES
        ld hl,fifty_hz_skip_2
        ld (hl),MAKE_SAMPLE_BYTES
        ei
        ret
tick_hook_length equ $ - tick_hook_image

; The 50 Hz TickHook: each interrupt counts 1 + FIFTY_HZ_TICK_FRACTION / 65536
; ticks, the fraction kept in tick_fraction, and sends a sample for each
; tick it counts, 509 T-states apart: 509 or 1018 T-states in all.
fifty_hz_tick_hook_image:
fifty_reloc equ fifty_hz_tick_hook - fifty_hz_tick_hook_image
        push af                         ; 12
        exx                             ;  5  the sound's registers
        ld b,2                          ;  8
        djnz $                          ; 23
        inc hl                          ;  7  (delay)
fifty_hz_skip_1 equ $ + fifty_reloc + 1
        jr $+2                          ; 13  (MAKE_SAMPLE_BYTES from the clip's end on)
        MAKE_SAMPLE                     ; 163  its volume A 160 in
        ld hl,tick_fraction             ; 11
        ld a,(hl)                       ;  8
        add a,FIFTY_HZ_TICK_FRACTION & 0xFF ; 8
        ld (hl),a                       ;  8
        inc hl                          ;  7
        ld a,(hl)                       ;  8
        adc a,FIFTY_HZ_TICK_FRACTION >> 8 ; 8
        ld (hl),a                       ;  8
fifty_hz_status_port equ $ + fifty_reloc + 1
        in a,(0)                        ; 12  acknowledges the interrupt (the carry stays)
        ld hl,tick_count                ; 11
        ld a,(hl)                       ;  8
        jr c,fifty_hz_two_ticks         ; 13 / 8  the fraction overflowed
        inc a                           ;  5
        ld (hl),a                       ;  8
        ld b,4                          ;  8
        djnz $                          ; 51
        jr $+2                          ; 13
        jr $+2                          ; 13
        jr $+2                          ; 13
        nop                             ;  5  (delay)
fifty_hz_return:
        exx                             ;  5
        pop af                          ; 11
        ei                              ;  5
        reti                            ; 16  509
fifty_hz_two_ticks:
        add a,2                         ;  8
        ld (hl),a                       ;  8
        ld b,14                         ;  8
        djnz $                          ; 191
        ld b,0                          ;  8  (delay)
fifty_hz_skip_2 equ $ + fifty_reloc + 1
        jr $+2                          ; 13  (MAKE_SAMPLE_BYTES from the clip's end on)
        MAKE_SAMPLE                     ; 163  509 after the first
        ld b,13                         ;  8
        djnz $                          ; 177
        nop                             ;  5
        nop                             ;  5
        jr $+2                          ; 13
        jr fifty_hz_return              ; 13  (delay)  1018
fifty_hz_tick_hook_length equ $ - fifty_hz_tick_hook_image
        ELSE
; TickHook (23 bytes at H.KEYI), entered from the interrupt entry with the
; alternate registers current and ten register pairs plus the entry's
; return address on the stack. It counts the tick, acknowledges the VDP and
; drops those 22 bytes instead of restoring them: it changes nothing but the
; flags of the AF pair the interrupted code was not using.
tick_hook_image:
hook_reloc equ tick_hook - tick_hook_image
        ld (hook_saved_hl + 1),hl
        ld hl,tick_count
        inc (hl)
        ld h,a
hook_status_port equ $ + hook_reloc + 1
        in a,(0)                ; acknowledges the interrupt
        ld a,h
        ld hl,22
        add hl,sp
        ld sp,hl
hook_saved_hl equ $ + hook_reloc
        ld hl,0
        ex af,af'
        exx
        ei
        ret
tick_hook_length equ $ - tick_hook_image
        ENDIF

; The interrupt entry start-up installs at 0x0038 on an MSX turbo R, whose
; page 0 then holds RAM: the same ten pushes as the BIOS entry, then H.KEYI.
interrupt_entry_image:
        jp 0x003B
        push hl
        push de
        push bc
        push af
        exx
        ex af,af'
        push hl
        push de
        push bc
        push af
        push iy
        push ix
        call H_KEYI
interrupt_entry_length equ $ - interrupt_entry_image

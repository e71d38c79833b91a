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
; TickHook of make's engine: the interrupt's own entry (mode 2, see
; interrupt_table), so that a tick holds the engine back for 191 T-states
; where the BIOS's entry alone took 209. At 60 Hz it counts one tick; at
; 50 Hz start-up leaves the jump into the 50 Hz count, where each interrupt
; counts 1 + FIFTY_HZ_TICK_FRACTION / 65536 ticks, the fraction kept in
; tick_fraction, and takes FIFTY_HZ_EXTRA_TSTATES longer. It keeps every
; register. T-states from the interrupt's acknowledge (20) to RETI's end.
tick_hook_image:
hook_reloc equ tick_hook - tick_hook_image
        push af                         ; 12
        push hl                         ; 12
hook_rate equ $ + hook_reloc + 1
        jr hook_fifty_hz                ; 13  (0 at 60 Hz, patched)
        ld hl,tick_count                ; 11
        inc (hl)                        ; 12
        inc hl                          ;  7
        inc hl                          ;  7
        ld a,0                          ;  8
        ld a,0                          ;  8
        jr $+2                          ; 13  (delay)
        jr hook_acknowledge             ; 13  60 Hz: 191
hook_fifty_hz:
        push de                         ; 12
        ld hl,(tick_fraction)           ; 17
        ld de,FIFTY_HZ_TICK_FRACTION    ; 11
        add hl,de                       ; 12
        ld (tick_fraction),hl           ; 17
        ld a,(tick_count)               ; 14
        adc a,1                         ;  8  one tick, and one more when the fraction overflowed
        ld (tick_count),a               ; 14
        pop de                          ; 11  50 Hz: 228
hook_acknowledge:
hook_status_port equ $ + hook_reloc + 1
        in a,(0)                        ; 12  acknowledges the interrupt
        pop hl                          ; 11
        pop af                          ; 11
        ei                              ;  5
        reti                            ; 16

; StartClock, the end of make's PlaybackStart (behind the hook): the clock
; starts with a frame. A frame that began during start-up is dropped, and
; the next one's interrupt counts tick 1, so that each record begins at the same moment of its tick on every
; machine and every pass of the clip; then on into the frame cycle, which
; PlaybackStart's two forms both begin right behind it.
start_clock equ $ + hook_reloc
        ld (current_duration),a
        ld hl,FIFTY_HZ_FIRST_FRACTION
        ld (tick_fraction),hl
        ld a,(hook_status_port)
        ld c,a
        in a,(c)
        ei
        halt
        jp playback_start + playback_start_length
tick_hook_length equ $ - tick_hook_image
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

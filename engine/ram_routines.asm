; The two small routines start-up copies into RAM before it gives up the
; BIOS: ClearColourTable (the restart point of every pass of the clip) and
; the TickHook behind H.KEYI. Start-up writes the VDP ports into the operands
; marked below.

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

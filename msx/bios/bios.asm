; Our MSX BIOS: the small page-0 program of the test machine. It boots the
; machine, finds a cartridge's "AB" header in page 1 and calls its INIT
; address, and offers what a cartridge may call or read at the standard
; addresses: the VDP port bytes, ENASLT, the MSX version byte, the interrupt
; entry, CHGMOD (SCREEN 1 and 2) and CHGCLR.
;
; The machine patches three things at power-on: the version byte at 0x002D;
; slot_expanded, the EXPTBL values the boot copies into RAM; and, for a VDP
; at other ports than 0x98-0x9B, the port bytes at 0x0006 and 0x0007 and
; every VDP port operand, listed in vdp_port_operands.
;
; VRAM is always written at least 29 T-states apart (M1 waits included), as
; a TMS9918 needs during display.

VDP_DATA        equ 0x98
VDP_CONTROL     equ 0x99
PRIMARY_SLOTS   equ 0xA8
SECONDARY_SLOTS equ 0xFFFF

RG0SAV          equ 0xF3DF          ; copies of VDP registers 0-7
STATFL          equ 0xF3E7          ; last VDP status read by the interrupt entry
FORCLR          equ 0xF3E9
BAKCLR          equ 0xF3EA
BDRCLR          equ 0xF3EB
EXPTBL          equ 0xFCC1          ; bit 7 set: that primary slot is expanded
SLTTBL          equ 0xFCC5          ; secondary slot register of each primary slot
SCRMOD          equ 0xFCAF
H_KEYI          equ 0xFD9A
HOOKS_END       equ 0xFFCA          ; the hooks run from H.KEYI up to here
STACK_TOP       equ 0xF380

        org 0x0000
        di
        jp boot
        ds 0x0006 - $, 0
vdp_read_port:
        db VDP_DATA                 ; 0x0006
vdp_write_port:
        db VDP_DATA                 ; 0x0007

        ds 0x0024 - $, 0
        jp enaslt                   ; 0x0024 ENASLT

        ds 0x002D - $, 0
msx_version:
        db 0                        ; 0x002D: 0 MSX1, 1 MSX2, 2 MSX2+, 3 turbo R

slot_expanded:
        db 0, 0, 0, 0               ; copied to EXPTBL at boot

; The interrupt entry: ten register pairs on the stack, in this order, then
; H.KEYI; a cartridge's hook may rely on the layout.
        ds 0x0038 - $, 0
interrupt_entry:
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
vdp_io_status:
        in a,(VDP_CONTROL)          ; acknowledges the VDP interrupt
        ld (STATFL),a
        pop ix
        pop iy
        pop af
        pop bc
        pop de
        pop hl
        ex af,af'
        exx
        pop af
        pop bc
        pop de
        pop hl
        ei
        ret

        ds 0x005F - $, 0
        jp chgmod                   ; 0x005F CHGMOD
        jp chgclr                   ; 0x0062 CHGCLR

; ---------------------------------------------------------------------------
; Boot: RAM in pages 2 and 3, system variables, SCREEN 1, then the first slot
; whose page 1 starts with "AB" stays selected in page 1 and its INIT runs.
boot:
        im 1
        ld a,0xF0                   ; pages 0-1: slot 0, pages 2-3: slot 3
        out (PRIMARY_SLOTS),a
        ld a,(slot_expanded + 3)
        or a
        jr z,boot_ram_ready
        xor a
        ld (SECONDARY_SLOTS),a      ; expanded slot 3: every page on 3-0
boot_ram_ready:
        ld sp,STACK_TOP
        ld hl,H_KEYI                ; every hook holds RET
        ld de,H_KEYI + 1
        ld bc,HOOKS_END - H_KEYI - 1
        ld (hl),0xC9
        ldir
        ld hl,slot_expanded
        ld de,EXPTBL
        ld bc,4
        ldir
        xor a
        ld hl,SLTTBL
        ld b,4
boot_clear_slttbl:
        ld (hl),a
        inc hl
        djnz boot_clear_slttbl
        ld a,15
        ld (FORCLR),a
        ld a,4
        ld (BAKCLR),a
        ld (BDRCLR),a
        ld a,1
        call chgmod
        di

        ld e,0                      ; slot ID to try: slot 0 is never expanded
boot_try_slot:
        ld a,e
        ld h,0x40
        push de
        call enaslt
        pop de
        ld a,(0x4000)
        cp 'A'
        jr nz,boot_next_slot
        ld a,(0x4001)
        cp 'B'
        jr z,boot_found
boot_next_slot:
        bit 7,e
        jr z,boot_next_primary
        ld a,e                      ; expanded: next secondary slot
        add a,4
        ld e,a
        and 0x0C
        jr nz,boot_try_slot
boot_next_primary:
        ld a,e
        and 3
        inc a
        cp 4
        jr z,boot_no_cartridge
        ld e,a
        add a,EXPTBL & 0xFF
        ld l,a
        ld h,EXPTBL >> 8
        ld a,(hl)
        and 0x80
        or e
        ld e,a
        jr boot_try_slot

boot_found:
        ld hl,(0x4002)
        ei
        call call_hl
        jr idle

boot_no_cartridge:
        xor a
        ld h,0x40
        call enaslt
idle:
        ei
        halt
        jr idle

call_hl:
        jp (hl)

; ---------------------------------------------------------------------------
; ENASLT: A = slot ID (bit 7: expanded, bits 2-3: secondary, bits 0-1:
; primary), H = high byte of an address in the page to switch. Selects the
; slot in that page through the primary slot register and, for an expanded
; slot, its secondary slot register (reached by showing that slot in page 3
; for a moment) and SLTTBL. Leaves interrupts disabled.
enaslt:
        di
        ld c,a                      ; C = slot ID
        ld a,h
        rlca
        rlca
        and 3
        ld b,a                      ; B = page
        ld a,c
        rrca
        rrca
        and 3
        ld h,a                      ; H = secondary slot
        ld a,c
        and 3
        ld d,a                      ; D = primary slot
        ld e,3                      ; E = mask of the page's bits
        ld a,b
        or a
        jr z,enaslt_shifted
enaslt_shift:
        sla d
        sla d
        sla e
        sla e
        sla h
        sla h
        djnz enaslt_shift
enaslt_shifted:
        bit 7,c
        jr z,enaslt_primary
        ld a,c                      ; HL' = SLTTBL + primary slot
        and 3
        add a,SLTTBL & 0xFF
        ld l,a
        ld b,h
        ld h,SLTTBL >> 8
        ld a,e
        cpl
        and (hl)
        or b
        ld (hl),a
        ld b,a                      ; B = new secondary register value
        ld a,c
        and 3
        rrca
        rrca
        ld l,a                      ; L = primary slot in page 3's bits
        in a,(PRIMARY_SLOTS)
        ld h,a
        and 0x3F
        or l
        out (PRIMARY_SLOTS),a       ; no stack while page 3 shows that slot
        ld a,b
        ld (SECONDARY_SLOTS),a
        ld a,h
        out (PRIMARY_SLOTS),a
enaslt_primary:
        in a,(PRIMARY_SLOTS)
        ld b,a
        ld a,e
        cpl
        and b
        or d
        out (PRIMARY_SLOTS),a
        ret

; ---------------------------------------------------------------------------
; CHGMOD: A = 1 (SCREEN 1) or 2 (SCREEN 2; any other value too). Sets the VDP
; registers of the mode with the colours of CHGCLR, clears its tables and
; hides the sprites. SCREEN 2: pattern generator 0x0000-0x17FF zero, name
; table 0x1800-0x1AFF holding 0-255 in each third, colour table
; 0x2000-0x37FF filled with FORCLR * 16 + BAKCLR. Ends with interrupts
; enabled.
chgmod:
        di
        cp 1
        jr z,chgmod_known
        ld a,2
chgmod_known:
        ld (SCRMOD),a
        ld hl,screen1_registers
        cp 1
        jr z,chgmod_registers
        ld hl,screen2_registers
chgmod_registers:
        ld c,0
chgmod_next_register:
        ld b,(hl)
        call wrtvdp
        inc hl
        inc c
        ld a,c
        cp 7
        jr nz,chgmod_next_register
        call set_border
        ld a,(FORCLR)               ; D = the colour byte of cleared cells
        add a,a
        add a,a
        add a,a
        add a,a
        ld d,a
        ld a,(BAKCLR)
        or d
        ld d,a
        ld a,(SCRMOD)
        cp 1
        jr z,chgmod_screen1

        ld hl,0x0000                ; SCREEN 2
        ld bc,0x1800
        xor a
        call filvrm
        ld hl,0x2000
        ld bc,0x1800
        ld a,d
        call filvrm
        ld hl,0x1800
        call setwrt
        ld b,0                      ; three times 0-255 (A wraps with B)
        ld e,3
        xor a
chgmod_names:
vdp_io_names:
        out (VDP_DATA),a
        inc a
        nop
        djnz chgmod_names
        dec e
        jr nz,chgmod_names
        jr chgmod_sprites

chgmod_screen1:
        ld hl,0x0000
        ld bc,0x0800
        xor a
        call filvrm
        ld hl,0x2000
        ld bc,32
        ld a,d
        call filvrm
        ld hl,0x1800
        ld bc,0x0300
        ld a,' '
        call filvrm

chgmod_sprites:
        ld hl,0x1B00                ; Y = 209 hides every sprite
        ld bc,128
        ld a,0xD1
        call filvrm
        ld hl,0x3800
        ld bc,0x0800
        xor a
        call filvrm
        ei
        ret

;                       R0    R1    R2    R3    R4    R5    R6
screen1_registers:
        db              0x00, 0xE0, 0x06, 0x80, 0x00, 0x36, 0x07
screen2_registers:
        db              0x02, 0xE0, 0x06, 0xFF, 0x03, 0x36, 0x07

; CHGCLR: applies FORCLR, BAKCLR and BDRCLR to the screen mode in SCRMOD
; (register 7). Ends with interrupts enabled.
chgclr:
        di
        call set_border
        ei
        ret

set_border:
        ld a,(SCRMOD)
        or a
        ld a,(BDRCLR)
        jr nz,set_border_write
        ld a,(FORCLR)               ; text mode: text and background colours
        add a,a
        add a,a
        add a,a
        add a,a
        ld b,a
        ld a,(BAKCLR)
        or b
set_border_write:
        ld b,a
        ld c,7
        ; falls through

; WRTVDP: register C := B, remembered in RG0SAV. Interrupts must be off.
wrtvdp:
        ld a,b
vdp_io_register_value:
        out (VDP_CONTROL),a
        ld a,c
        or 0x80
vdp_io_register_number:
        out (VDP_CONTROL),a
        push hl
        ld a,c
        add a,RG0SAV & 0xFF
        ld l,a
        ld h,RG0SAV >> 8
        ld (hl),b
        pop hl
        ret

; SETWRT: VRAM write address HL. Interrupts must be off.
setwrt:
        ld a,l
vdp_io_address_low:
        out (VDP_CONTROL),a
        ld a,h
        and 0x3F
        or 0x40
vdp_io_address_high:
        out (VDP_CONTROL),a
        ret

; FILVRM: BC bytes of value A from VRAM address HL (BC > 0), 30 T-states per
; byte. Interrupts must be off.
filvrm:
        push af
        call setwrt
        pop af
        inc b                       ; B:C as the outer and inner counts
        dec c
        inc c
        jr nz,filvrm_loop
        dec b
filvrm_loop:
vdp_io_fill:
        out (VDP_DATA),a
        dec c
        jr nz,filvrm_loop
        djnz filvrm_loop
        ret

; The address of every VDP port operand above (the byte after each IN or
; OUT opcode), ending with 0: the machine moves them to its VDP's ports.
vdp_port_operands:
        dw vdp_io_status + 1
        dw vdp_io_names + 1
        dw vdp_io_register_value + 1
        dw vdp_io_register_number + 1
        dw vdp_io_address_low + 1
        dw vdp_io_address_high + 1
        dw vdp_io_fill + 1
        dw 0

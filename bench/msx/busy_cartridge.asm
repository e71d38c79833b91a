; A cartridge that keeps the MSX model as busy as a movie cartridge does:
; bursts of VRAM writes with OUTI at the fastest safe pace, a PSG volume
; triple per pass, a mapper register write per pass and the frame interrupt
; through the BIOS entry. It never stops.

        org 0x4000
        db "AB"
        dw init
        ds 12, 0

init:
        di
        ld sp,0xF380
        xor a                       ; VRAM write address 0x0000
        out (0x99),a
        ld a,0x40
        out (0x99),a
        ld e,0
        ei
pass:
        ld hl,0x4000
        ld c,0x98
        ld b,64
burst:
        outi                        ; 18 + 11: 29 T-states per byte
        jp nz,burst
        ld a,8
        out (0xA0),a
        ld a,(hl)
        and 15
        out (0xA1),a
        ld a,9
        out (0xA0),a
        ld a,e
        and 15
        out (0xA1),a
        ld a,10
        out (0xA0),a
        xor a
        out (0xA1),a
        inc e
        ld a,e
        and 3
        ld (0x7000),a               ; ASCII16 bank at 0x8000
        jp pass

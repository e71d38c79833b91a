; The playback engine: the Z80 program every cartridge starts with. The MSX
; BIOS calls it at 0x4330 with bank 0 of the cartridge at 0x4000; it never
; returns. Start-up (this file) takes the machine over, measures the VDP's
; timing and copies the run-time code into RAM; the clip then plays from RAM
; (playback.asm) while the cartridge windows serve as data alone.
;
; Assembled three times, once per cartridge type: ROMTYPE 0 ASCII16 (16K),
; 1 ASCII8 (8K), 2 Konami with SCC (8K kon); and three times more with
; MAKE_ENGINE 1 for make's cartridges, whose ticks keep 1/60 s on a 50 Hz
; machine too (see FIFTY_HZ_THRESHOLD), and whose frame records list the
; changed blocks with their VRAM addresses instead of a change bitmap, so
; that a block left as it is costs no time (see playback.asm).

        INCLUDE "ram_map.asm"
        INCLUDE "mapper.asm"
        INCLUDE "output_sample.asm"

        org 0x4330
entry:
        di
        xor a
        ld (BANK_4000),a        ; bank 0 at 0x4000
        ld sp,stack_top
        ld hl,header_bytes
        ld de,header_copy
        ld bc,12
        ldir

; The cartridge's slot also in page 2.
        in a,(PRIMARY_SLOTS)
        rrca
        rrca
        and 3
        ld c,a                  ; primary slot of page 1
        ld b,0
        ld hl,EXPTBL
        add hl,bc
        ld a,(hl)
        and 0x80                ; expanded?
        or c
        ld c,a
        ld a,l
        add a,SLTTBL - EXPTBL
        ld l,a
        ld a,(hl)
        and 0x0C                ; its secondary slot in page 1
        or c
        ld h,0x80
        call ENASLT

; White on black, SCREEN 2.
        ld a,15
        ld (FORCLR),a
        xor a
        ld (BAKCLR),a
        ld (BDRCLR),a
        call CHGCLR
        ld a,2
        call CHGMOD
        di

; MSX2 and later: colours 1-15 from the palette block when it asks for it.
        ld a,(MSX_VERSION)
        or a
        jr z,palette_done
        ld a,(palette_flag)
        or a
        jr z,palette_done
        ld a,(VDP_WRITE_BASE)
        ld c,a
        inc c                   ; control port
        ld a,1
        out (c),a
        ld a,0x90
        out (c),a               ; register 16: palette index 1
        inc c                   ; palette port
        ld hl,palette_rom
        ld b,30
        otir
palette_done:

; MSX turbo R: page 0 becomes RAM (slot 3-0) with our own interrupt entry.
        ld a,(MSX_VERSION)
        cp 3
        jr c,turbo_r_done
        xor a
        ld (SECONDARY_SLOTS),a
        in a,(PRIMARY_SLOTS)
        or 3
        out (PRIMARY_SLOTS),a
        ld hl,interrupt_entry_image
        ld de,0x0038
        ld bc,interrupt_entry_length
        ldir
        ld a,0x98
        ld (VDP_READ_BASE),a
        ld (VDP_WRITE_BASE),a
turbo_r_done:

; Calibration: VRAM bytes written in a 34 T-state loop for one whole frame.
; A count below PADDING_THRESHOLD means every VDP access costs a wait state.
        ld a,(VDP_READ_BASE)
        inc a
        ld c,a                  ; C = status port, here also the control port
        ld a,0xC3
        ld (H_KEYI),a
        ld hl,calibrate_a
        ld (H_KEYI + 1),hl
        xor a
        out (c),a
        ld a,0x40
        out (c),a               ; VRAM write address 0x0000
        ex (sp),hl
        ex (sp),hl              ; 40 T-states for the VDP
        ei
        jr $
calibrate_a:                    ; first interrupt: the next frame starts now
        exx
        in a,(c)
        ld hl,calibrate_b
        ld (H_KEYI + 1),hl
        ei
        jr $
calibrate_b:                    ; second interrupt: count for one frame
        exx
        in a,(c)
        ld hl,calibrate_c
        ld (H_KEYI + 1),hl
        dec c                   ; the data port
        xor a
        ld h,a
        ld l,a
        ei
calibrate_count:
        out (c),a               ; 14
        inc hl                  ;  7
        jr calibrate_count      ; 13: 34 per pass
calibrate_c:                    ; third interrupt: HL is the count
        exx
        inc c
        in a,(c)                ; interrupts stay off from here on
calibrated:

; The TickHook and ClearColourTable into RAM, with their ports.
        push hl
        ld a,c
        ld hl,tick_hook_image
        ld de,tick_hook
        ld bc,tick_hook_length
        ldir
        ld (hook_status_port),a
        IF MAKE_ENGINE
        ld hl,fifty_hz_tick_hook_image
        ld de,fifty_hz_tick_hook
        ld bc,fifty_hz_tick_hook_length
        ldir
        ld (fifty_hz_status_port),a
        pop hl                  ; the calibration count
        push hl
        ld de,FIFTY_HZ_THRESHOLD
        or a
        sbc hl,de
        ld a,SIXTY_HZ_TABLE_BYTE
        jr c,pace_set
        ld a,FIFTY_HZ_TABLE_BYTE
pace_set:
; Interrupts in mode 2 from here on, through interrupt_table to the hook
; for the machine's frame rate.
        ld hl,interrupt_table
        ld de,interrupt_table + 1
        ld bc,256
        ld (hl),a
        ldir
        ld a,interrupt_table >> 8
        ld i,a
        im 2
        ENDIF
        ld hl,clear_colour_table_image
        ld de,clear_colour_table
        ld bc,clear_colour_table_length
        ldir
        ld a,(VDP_WRITE_BASE)
        ld (cct_data),a
        inc a
        ld (cct_control_1),a
        ld (cct_control_2),a

; The playback code for this machine, with its operands.
        ld hl,playback_start_image
        ld de,playback_start
        ld bc,playback_start_length
        ldir
        pop hl
        push de
        IF MAKE_ENGINE
        push hl                 ; a 50 Hz frame holds more passes: its own threshold
        ld de,FIFTY_HZ_THRESHOLD
        or a
        sbc hl,de
        pop hl
        ld de,PADDING_THRESHOLD
        jr c,threshold_set
        ld de,FIFTY_HZ_PADDING_THRESHOLD
threshold_set:
        ELSE
        ld de,PADDING_THRESHOLD
        ENDIF
        or a
        sbc hl,de
        pop de
        ld hl,unpadded_code
        ld bc,unpadded_length
        ld ix,unpadded_patches
        jr c,copy_playback
        ld hl,padded_code
        ld bc,padded_length
        ld ix,padded_patches
copy_playback:
        ldir                    ; right behind PlaybackStart
        ld a,(VDP_WRITE_BASE)
        inc a
        ld b,CONTROL_OPERANDS
        call patch_operands     ; VDP control port
        dec a
        ld b,DATA_OPERANDS
        call patch_operands     ; VDP data port
        ld a,(buffer_units)
        ld b,1
        call patch_operands
        IF MAKE_ENGINE = 0
        ld a,(bitmap_bytes)
        ld b,2
        call patch_operands
        ENDIF

; PSG: tone and noise periods 0, every output off, volumes 0.
        ld bc,0x0B00            ; registers 0-10
psg_init:
        ld a,c
        out (PSG_SELECT),a
        cp 7
        ld a,0xBF               ; mixer: all off; I/O port A in, B out
        jr z,psg_value
        xor a
psg_value:
        out (PSG_WRITE),a
        inc c
        djnz psg_init

        ld hl,volume_rom
        ld de,volume_a
        ld bc,768
        ldir

        IF MAKE_ENGINE = 0
; BlockAddressTable: the VRAM address of every picture block, row by row.
        ld hl,block_address_table
        ld a,(first_row_address)
        ld d,a
        ld a,(rows)
        ld b,a
table_row:
        push bc
        ld a,(columns)
        ld b,a
        ld a,(first_column_address)
table_column:
        ld (hl),a
        inc hl
        ld (hl),d
        inc hl
        add a,8
        djnz table_column
        inc d
        pop bc
        djnz table_row
        ENDIF
        jp clear_colour_table

        IF MAKE_ENGINE
CONTROL_OPERANDS equ 5
DATA_OPERANDS   equ 1
        ELSE
CONTROL_OPERANDS equ 4
DATA_OPERANDS   equ 2
        ENDIF

; Writes A to the B operands whose addresses IX lists, moving IX past them.
patch_operands:
        ld l,(ix+0)
        ld h,(ix+1)
        ld (hl),a
        inc ix
        inc ix
        djnz patch_operands
        ret

        INCLUDE "ram_routines.asm"
        INCLUDE "playback.asm"

        PLAYBACK 0
        PLAYBACK 1
engine_end:
engine_length equ engine_end - entry

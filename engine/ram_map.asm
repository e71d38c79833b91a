; Where the engine keeps things in page 3 RAM while it plays, and the MSX
; system addresses it uses during start-up.

; --- the engine's pace ------------------------------------------------------
SAMPLE_PERIOD   equ 509             ; T-states from one sound sample to the next, on every path

; --- the MSX system ---------------------------------------------------------
ENASLT          equ 0x0024
CHGMOD          equ 0x005F
CHGCLR          equ 0x0062
VDP_READ_BASE   equ 0x0006          ; byte: VDP data port for reads; status/control is one above
VDP_WRITE_BASE  equ 0x0007          ; byte: VDP data port for writes; control +1, palette +2
MSX_VERSION     equ 0x002D          ; 0 MSX1, 1 MSX2, 2 MSX2+, 3 turbo R
FORCLR          equ 0xF3E9
BAKCLR          equ 0xF3EA
BDRCLR          equ 0xF3EB
EXPTBL          equ 0xFCC1
SLTTBL          equ 0xFCC5
H_KEYI          equ 0xFD9A
PRIMARY_SLOTS   equ 0xA8
SECONDARY_SLOTS equ 0xFFFF
PSG_SELECT      equ 0xA0
PSG_WRITE       equ 0xA1

; --- the cartridge as it is mapped at entry (bank 0 at 0x4000) --------------
header_bytes    equ 0x4004          ; the twelve parameter bytes of the header
volume_rom      equ 0x4010          ; three 256-byte planes of volumes
palette_flag    equ 0x4310          ; non-zero: send the palette on an MSX2
palette_rom     equ 0x4312          ; colours 1-15, two bytes each

; --- RAM ---------------------------------------------------------------------
clear_colour_table equ 0xE000       ; 22 bytes, falls into playback_start
playback_start  equ 0xE016          ; the chosen playback code
sound_half_0    equ 0xE300          ; the two 2 KB halves of the sound buffer
sound_half_1    equ 0xEB00
SOUND_HALF_0_HIGH equ 0xE3
stack_top       equ 0xF380
block_address_table equ 0xF400     ; VRAM address of every picture block
volume_a        equ 0xFA00          ; channel A volume of each sound byte value
volume_b        equ 0xFB00
volume_c        equ 0xFC00
VOLUME_A_HIGH   equ 0xFA
        IF MAKE_ENGINE
; make's engine takes its interrupts in mode 2, without the BIOS's entry:
; whatever byte the bus holds, the 257 bytes at interrupt_table (where the
; other engines keep block_address_table) send the CPU to the hook for the
; machine's frame rate: SIXTY_HZ_TABLE_BYTE to tick_hook, with StartClock
; behind it, or FIFTY_HZ_TABLE_BYTE to fifty_hz_tick_hook.
interrupt_table equ 0xF400
SIXTY_HZ_TABLE_BYTE equ 0xF5
FIFTY_HZ_TABLE_BYTE equ 0xF6
tick_hook       equ 0xF5F5
fifty_hz_tick_hook equ 0xF6F6       ; up to volume_a
        ELSE
tick_hook       equ H_KEYI          ; 23 bytes, up to 0xFDB0
        ENDIF

; playback variables
tick_count      equ 0xF302          ; +1 at every VDP interrupt
frame_start_tick equ 0xF303         ; tick at which the frame on screen became due
current_duration equ 0xF304         ; ticks the frame on screen stays due
frame_bank      equ 0xF305          ; 16 KB bank of the next frame record
frames_left     equ 0xF306          ; frame records not yet drawn
frame_pointer   equ 0xF308          ; the next frame record, 0x4000-0x7FFF
sound_window_bank equ 0xF30A        ; bank mapped at 0x4000 while sound is read
header_copy     equ 0xF30B          ; the header's parameter bytes:
sound_bank      equ 0xF30B
sound_address   equ 0xF30C
frame_count     equ 0xF30E
first_row_address equ 0xF310
rows            equ 0xF311
first_column_address equ 0xF312
columns         equ 0xF313
buffer_units    equ 0xF314
bitmap_bytes    equ 0xF315
repeat_ticks    equ 0xF316
buffer_select   equ 0xF317          ; sound buffer half now being played
tick_fraction   equ 0xF318          ; make's engine: the part of a tick counted so far (2 bytes)

; calibration: a count below this means every VDP access costs a wait state
PADDING_THRESHOLD equ 1725

; make's engine keeps 1/60 s ticks on a 50 Hz machine, which counts at least
; 2032 at calibration (a 60 Hz one at most 1757). An interrupt there counts
; 71364 / 59736 = 1 + 12757 / 65536 ticks. Each tick counted costs the engine
; one sample period, in which the hook sends the next sample itself, on
; both: the interrupts of a second cost the same T-states at 50 Hz as at 60,
; and the sound goes on evenly through them.
FIFTY_HZ_THRESHOLD equ 1900
; At 50 Hz the wait state shows as a count below 2061 (1725 scaled to the
; longer frame): there the unpadded code keeps the 60 Hz figures, where the
; padded one would take 1031 T-states a changed block and slow the sound.
FIFTY_HZ_PADDING_THRESHOLD equ 2061
FIFTY_HZ_TICK_FRACTION equ 12757
; The clock starts at a frame's interrupt, which counts tick 1. A record due
; at tick t then begins at the first interrupt whose count reaches t; at
; 50 Hz these come 71364 / 59736 ticks apart, so the count runs ahead by half
; that (0.597 of a tick) to begin each record as often early as late. The
; first interrupt adds 12757 / 65536 to the fraction, which starts at the
; rest: 65536 x (1 - 71364 / 59736 / 2).
FIFTY_HZ_FIRST_FRACTION equ 26389

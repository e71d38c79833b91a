; The mapper registers and bank arithmetic of the three cartridge types.
; ROMTYPE (given on pasmo's command line): 0 ASCII16, 1 ASCII8, 2 Konami SCC.

        IF ROMTYPE = 0
BANK_4000       equ 0x6000          ; 16 KB bank at 0x4000-0x7FFF
BANK_8000       equ 0x7000          ; 16 KB bank at 0x8000-0xBFFF
SOUND_BANK_1    equ 0x6000          ; sound window: bank n and n + 1
SOUND_BANK_2    equ 0x7000
        IF MAKE_ENGINE
IMAGE_LIMIT     equ 2342            ; the space the image layout gives the engine
        ELSE
IMAGE_LIMIT     equ 1830
        ENDIF
        ELSE
        IF ROMTYPE = 1
BANK_4000       equ 0x6000          ; 8 KB banks at 0x4000, 0x6000, 0x8000, 0xA000
BANK_6000       equ 0x6800
BANK_8000       equ 0x7000
BANK_A000       equ 0x7800
        ELSE
BANK_4000       equ 0x5000
BANK_6000       equ 0x7000
BANK_8000       equ 0x9000
BANK_A000       equ 0xB000
        ENDIF
SOUND_BANK_1    equ BANK_4000
SOUND_BANK_2    equ BANK_6000
        IF MAKE_ENGINE
IMAGE_LIMIT     equ 2356
        ELSE
IMAGE_LIMIT     equ 1844
        ENDIF
        ENDIF

; The frame records start right behind the engine's space, in bank 0.
first_frame_record equ 0x4330 + IMAGE_LIMIT

; Maps the 32 KB frame window of 16 KB unit A at 0x4000-0xBFFF. Both forms
; take 92 T-states, so that drawing runs alike on every cartridge type.
; Uses A and B (and C on the 8 KB types).
MAP_FRAME_WINDOW MACRO
        IF ROMTYPE = 0
        ld (BANK_4000),a        ;  14
        inc a                   ;   5
        ld (BANK_8000),a        ;  14
        ld b,4                  ;   8
        djnz $                  ;  51  (delay)
        ELSE
        add a,a                 ;   5  in 8 KB banks
        ld (BANK_4000),a        ;  14
        inc a                   ;   5
        ld (BANK_6000),a        ;  14
        inc a                   ;   5
        ld (BANK_8000),a        ;  14
        inc a                   ;   5
        ld (BANK_A000),a        ;  14
        ld b,0                  ;   8  (delay)
        ld c,0                  ;   8  (delay)
        ENDIF
        ENDM                    ;  92

; OutputSample: the volumes of sound byte (DE) go to PSG registers 8, 9 and
; 10 (channels A, B, C), then DE moves on. With every tone and noise output
; off, the three volumes are the sample. Uses A, B and C.      163 T-states
OUTPUT_SAMPLE MACRO
        nop                     ;   5  (a sample costs 163 wherever it is sent)
        ld a,(de)               ;   8  s
        ld c,a                  ;   5
        ld b,VOLUME_A_HIGH      ;   8  BC = volume_a + s
        ld a,8                  ;   8
        out (PSG_SELECT),a      ;  12
        ld a,(bc)               ;   8
        out (PSG_WRITE),a       ;  12  channel A
        inc b                   ;   5
        ld a,9                  ;   8
        out (PSG_SELECT),a      ;  12
        ld a,(bc)               ;   8
        out (PSG_WRITE),a       ;  12  channel B
        inc b                   ;   5
        ld a,10                 ;   8
        out (PSG_SELECT),a      ;  12
        ld a,(bc)               ;   8
        out (PSG_WRITE),a       ;  12  channel C
        inc de                  ;   7
        ENDM                    ; 163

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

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
SAMPLE_BYTES    equ 29              ; the bytes of OUTPUT_SAMPLE

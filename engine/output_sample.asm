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

; make's engine keeps its sound in the alternate registers, so that the
; three volumes can wait in registers and reach the PSG 31 T-states apart
; (the routine above needs 45: each comes from memory between two writes).
; With the alternate set current: DE' the read pointer, C' the PSG's write
; port for the whole of playback (start-up sets it, nothing else touches
; it); B', H' and L' are the routine's own. 163 T-states, as above.
MAKE_SAMPLE MACRO
        ld a,(de)               ;   8  s
        ld l,a                  ;   5
        ld h,VOLUME_A_HIGH      ;   8  HL = volume_a + s
        ld b,(hl)               ;   8
        inc h                   ;   5
        ld a,(hl)               ;   8
        inc h                   ;   5
        ld l,(hl)               ;   8  C's volume
        ld h,a                  ;   5  B's
        ld a,8                  ;   8
        out (PSG_SELECT),a      ;  12
        out (c),b               ;  14  channel A
        inc a                   ;   5
        out (PSG_SELECT),a      ;  12
        out (c),h               ;  14  channel B
        inc a                   ;   5
        out (PSG_SELECT),a      ;  12
        out (c),l               ;  14  channel C
        inc de                  ;   7
        ENDM                    ; 163
MAKE_SAMPLE_BYTES equ 28            ; the bytes of MAKE_SAMPLE

; The same from the main registers: 173 T-states, its volume A 31 later
; than OUTPUT_SAMPLE's from its start.
MAKE_SAMPLE_EXX MACRO
        exx                     ;   5
        MAKE_SAMPLE             ; 163
        exx                     ;   5
        ENDM                    ; 173

; OutputSample on its own at address 0, and make's sample routine behind
; it, with the engine's port numbers: the converter counts from these bytes
; when each of the three volume registers changes within a sample, so that
; its model follows each engine as written. Nothing of this file reaches a
; cartridge.

        INCLUDE "ram_map.asm"
        INCLUDE "output_sample.asm"

        org 0
output_sample_alone:
        OUTPUT_SAMPLE
output_sample_alone_end:
make_sample_alone:
        MAKE_SAMPLE
make_sample_alone_end:

; Velmora's demo: a few seconds of what the machine can show, then a small
; dashboard that keeps running.
;
;   intro      high resolution: the VELMORA logo, the small and the big font
;              digits 0-F, a low-resolution face drawn into the same picture;
;              then the picture scrolls right, back left, and down out of sight
;   dashboard  the logo again, a counter that the delay timer advances about
;              ten times a second, the hex digit of the key held (polled with
;              Ex9E over keys 0-F, since Fx0A does not wait here), and a
;              low-resolution critter walking along the ground
;
; Assemble: python3 tools/chip8asm.py roms/demo.asm roms/demo.ch8
;
; Timers count instructions. The main loop checks the clock before every
; 101st instruction and sleeps up to 90 ms from the previous check's reading,
; which was taken before that check's own sleep: so every other check finds
; the period gone and does not sleep, and about 2200 instructions run per
; second (202 per 90 ms). DT = 220 is therefore about a tenth of a second.
; Only a sprite draw shows a frame: after a scroll an empty draw (Dxy0, which
; draws nothing) presents the moved picture.
;
; Registers: V0-V2 digits and scratch, V3/V4 drawing position, V5 loop index,
; V6 scratch, V7 walker frame, VA/VB walker position (low resolution),
; VC counter, VD key shown (0xFF none), VE key held (0xFF none).

intro:
        high
        cls
        call draw_logo

        ld v3, 24               ; the small font, digits 0-F, 5 pixels apart
        ld v5, 0
small_digits:
        ld f, v5
        ld v4, 20
        drw v3, v4, 5
        add v3, 5
        add v5, 1
        se v5, 16
        jp small_digits

        ld v3, 24               ; the big font below it, 10 rows high
        ld v5, 0
big_digits:
        ld hf, v5
        ld v4, 28
        drw v3, v4, 10
        add v3, 5
        add v5, 1
        se v5, 16
        jp big_digits

        low                     ; one sprite of 64x32 pixels: 16x16 cells
        ld v3, 24
        ld v4, 20
        ld i, face
        drw v3, v4, 8
        high

        ld v5, 8                ; hold the picture for about a second
hold:
        ld v6, 250
        call wait
        add v5, 0xFF
        se v5, 0
        jp hold

scroll_right:                   ; 4 cells a step, 16 cells out and back
        scr
        call pause
        add v5, 1
        se v5, 4
        jp scroll_right
scroll_left:
        scl
        call pause
        add v5, 0xFF
        se v5, 0
        jp scroll_left

        ld v5, 16               ; 16 steps of 4 rows: the picture leaves
scroll_down:
        scd 4
        call pause
        add v5, 0xFF
        se v5, 0
        jp scroll_down

dashboard:
        cls
        call draw_logo
        ld i, clock
        ld v3, 14
        ld v4, 24
        drw v3, v4, 7
        ld i, key_icon
        ld v3, 74
        ld v4, 26
        drw v3, v4, 4
        ld i, line              ; the ground the critter walks on
        ld v3, 0
        ld v4, 61
ground:
        drw v3, v4, 1
        add v3, 8
        se v3, 128
        jp ground

        ld vc, 0                ; counter 000
        ld v0, 0
        ld hf, v0
        ld v3, 26
        ld v4, 23
        drw v3, v4, 10
        add v3, 6
        drw v3, v4, 10
        add v3, 6
        drw v3, v4, 10
        ld vd, 0xFF             ; no key shown

        low
        ld va, 0
        ld vb, 24
        ld i, walker_a
        drw va, vb, 6
        high
        ld v7, 0

loop:
        ; One draw of the step sprite turns the critter at VA into its other
        ; frame one pixel to the right: the step is the XOR of the two
        ; pictures, so it moves without an empty frame in between. Pixels
        ; wrap by themselves, so it walks off the right edge onto the left.
        low
        ld i, step_ab
        se v7, 0
        ld i, step_ba
        drw va, vb, 6
        high
        add va, 1
        ld v6, 1
        xor v7, v6

        ld v6, dt               ; a tenth of a second gone?
        se v6, 0
        jp poll_keys
        ld v6, 220
        ld dt, v6
        call tick

poll_keys:                      ; VE := the key held among 0-F, else 0xFF
        ld ve, 0xFF
        ld v5, 0
poll:
        sknp v5
        ld ve, v5
        add v5, 1
        se v5, 16
        jp poll
        se ve, vd
        call show_key
        jp loop

; Counts VC up by one and redraws only the digits that changed, each one
; taken off and the new one put on in two draws straight after another.
tick:
        ld i, old_digits
        ld b, vc
        add vc, 1
        ld i, new_digits
        ld b, vc
        ld v3, 26
        ld v4, 23
        ld v5, 0
tick_digit:
        ld i, old_digits
        add i, v5
        ld v0, [i]
        ld v6, v0               ; V6 old digit
        ld i, new_digits
        add i, v5
        ld v0, [i]              ; V0 new digit
        sne v0, v6
        jp tick_next
        ld hf, v6
        drw v3, v4, 10
        ld hf, v0
        drw v3, v4, 10
tick_next:
        add v3, 6
        add v5, 1
        se v5, 3
        jp tick_digit
        ret

; Replaces the key digit shown (VD) with the key held (VE); 0xFF is none.
show_key:
        ld v3, 86
        ld v4, 23
        se vd, 0xFF
        call toggle_key
        ld vd, ve
        se vd, 0xFF
        call toggle_key
        ret
toggle_key:                     ; drawing a digit again takes it off
        ld hf, vd
        drw v3, v4, 10
        ret

; The logo at the top, 7 letters 10 pixels apart, and a line under it.
draw_logo:
        ld i, logo
        ld v3, 30
        ld v4, 3
        ld v5, 7
        ld v6, 9                ; bytes per letter
logo_letter:
        drw v3, v4, 9
        add i, v6
        add v3, 10
        add v5, 0xFF
        se v5, 0
        jp logo_letter
        ld i, line
        ld v3, 24
        ld v4, 14
logo_line:
        drw v3, v4, 1
        add v3, 8
        se v3, 104
        jp logo_line
        ret

; Presents the frame buffer as it stands, then waits about 65 ms.
pause:
        drw v0, v0, 0
        ld v6, 145
; Waits until the delay timer has run down from V6 (V6 instructions).
wait:
        ld dt, v6
wait_loop:
        ld v6, dt
        se v6, 0
        jp wait_loop
        ret

logo:
        db 0b11000110           ; ##...##.   V
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b01101100           ; .##.##..
        db 0b01101100           ; .##.##..
        db 0b00111000           ; ..###...
        db 0b00111000           ; ..###...
        db 0b00010000           ; ...#....
        db 0b11111110           ; #######.   E
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11111000           ; #####...
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11111110           ; #######.
        db 0b11000000           ; ##......   L
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11000000           ; ##......
        db 0b11111110           ; #######.
        db 0b11000110           ; ##...##.   M
        db 0b11101110           ; ###.###.
        db 0b11111110           ; #######.
        db 0b11010110           ; ##.#.##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b01111100           ; .#####..   O
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b01111100           ; .#####..
        db 0b11111100           ; ######..   R
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11111100           ; ######..
        db 0b11011000           ; ##.##...
        db 0b11001100           ; ##..##..
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b00111000           ; ..###...   A
        db 0b01101100           ; .##.##..
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11111110           ; #######.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.
        db 0b11000110           ; ##...##.

line:
        db 0xFF

face:
        db 0b00111100           ; ..####..
        db 0b01000010           ; .#....#.
        db 0b10100101           ; #.#..#.#
        db 0b10000001           ; #......#
        db 0b10100101           ; #.#..#.#
        db 0b10011001           ; #..##..#
        db 0b01000010           ; .#....#.
        db 0b00111100           ; ..####..

clock:
        db 0b00111100           ; ..####..
        db 0b01010010           ; .#.#..#.
        db 0b10010001           ; #..#...#
        db 0b10011101           ; #..###.#
        db 0b10000001           ; #......#
        db 0b01000010           ; .#....#.
        db 0b00111100           ; ..####..

key_icon:
        db 0b01100000           ; .##.....
        db 0b10011111           ; #..#####
        db 0b10010101           ; #..#.#.#
        db 0b01100000           ; .##.....

walker_a:                       ; the critter, legs apart
        db 0b00111000           ; ..###...
        db 0b01010100           ; .#.#.#..
        db 0b01111100           ; .#####..
        db 0b10111010           ; #.###.#.
        db 0b00101000           ; ..#.#...
        db 0b01000100           ; .#...#..
                                ; and legs together:
                                ; ..###... .#.#.#.. .#####.. #.###.#. ..#.#... ..#.#...

step_ab:                        ; legs apart at x  XOR  legs together at x + 1
        db 0x24, 0x7E, 0x42, 0xE7, 0x3C, 0x50
step_ba:                        ; legs together at x  XOR  legs apart at x + 1
        db 0x24, 0x7E, 0x42, 0xE7, 0x3C, 0x0A

old_digits:                     ; Fx33 scratch: hundreds, tens, ones
        db 0, 0, 0
new_digits:
        db 0, 0, 0

/*
 * Declares a port register, a macro setting bit 0 and a byte type.
 */
#ifndef BOARD_H
#define BOARD_H
sfr P1 = 0x90;
#define LED_ON(x) ((x) | 1)
typedef unsigned char byte;
#endif

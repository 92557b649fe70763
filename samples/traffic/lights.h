/* The three lights on port 1: bit 0 red, bit 1 amber, bit 2 green; a
   light is on while its bit is 0. */
#ifndef LIGHTS_H
#define LIGHTS_H

unsigned char next_light(unsigned char step);
void show_light(unsigned char step);

/* Counts ticks down to 0 (delay.a51). */
void delay(unsigned int ticks);

#endif

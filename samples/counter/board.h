/* Port and timing of the sample board. */
#define LED_PORT 0x90
#define TICKS(ms) ((ms) * 12)

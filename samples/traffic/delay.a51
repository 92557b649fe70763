; void delay(unsigned int ticks): counts the ticks, passed in DPL and DPH
; as sdcc passes a first argument of two bytes, down to 0.
	.module delay
	.globl	_delay
	.area	CSEG    (CODE)
_delay:
1$:	mov	a,dpl
	orl	a,dph
	jz	3$
	mov	a,dpl
	jnz	2$
	dec	dph
2$:	dec	dpl
	sjmp	1$
3$:	ret

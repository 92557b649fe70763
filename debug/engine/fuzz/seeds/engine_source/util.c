/* Helpers of the two-module test program. */
__xdata int limit = 100;

int scale(int value)
{
	volatile int result;
	result = value * 3;
	result = result + 1;
	return result;
}

unsigned char clamp(int value)
{
	static unsigned char low;
	if (value > limit)
		value = limit;
	low = value & 0xFF;
	return low;
}

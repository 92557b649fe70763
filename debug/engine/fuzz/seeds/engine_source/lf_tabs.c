int main(void)
{
	int x;	/* tab */
	return 0;
}



// ec++ only: the number is right and its text is not the one recorded.
sfr LOW = 0x20;  // expect T418

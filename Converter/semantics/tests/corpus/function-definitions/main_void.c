// ec++ only: a main returning void is allowed (C++ asks for int)
void main() { }

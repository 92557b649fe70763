// A preprocessed source names its module functions as its C++ source.
int counter;

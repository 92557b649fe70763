// The class project's second module: the static objects.
#include "shapes.h"

Square square(5);
Shape line(9);

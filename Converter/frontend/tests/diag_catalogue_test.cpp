#include "Converter/frontend/Frontend.h"

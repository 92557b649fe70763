// The translator's channels, the process's standard streams unless a test
// points them elsewhere.
#include "Converter/driver/TranslatorStreams.h"

#include <iostream>

TranslatorStreams& translatorStreams() {
  static TranslatorStreams streams{&std::cout, &std::cerr, &std::cout};
  return streams;
}

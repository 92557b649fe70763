// The second unit: file-scope references of its own, made in the same order
// as the first unit's, so their temporaries take the same generated numbers.
struct Window {
  Window(int ms) : ms(ms) {}
  int ms;
};

const int &periodMs = 20;
const int &channels = 4;
const Window &sampleWindow = Window(6);

int sensorPeriod() { return periodMs; }
int sensorChannels() { return channels; }
int sensorWindow() { return sampleWindow.ms; }

// The second unit: file-scope references of its own, made in the same order
// as the first unit's, so their temporaries take the same generated numbers.
class Baud {
 public:
  Baud(int divisor) : divisor_(divisor) {}
  int divisor() const { return divisor_; }

 private:
  int divisor_;
};

const int &periodMs = 20;
const int &channels = 4;
const Baud &sensorLink = Baud(6);

int sensorPeriod() { return periodMs; }
int sensorChannels() { return channels; }
int sensorBaud() { return sensorLink.divisor(); }

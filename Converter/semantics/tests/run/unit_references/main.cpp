// Two units, each with file-scope references bound to constants and to a
// class temporary: the temporaries behind them are each unit's own, so the
// program links and every reference reads its own unit's value.
extern "C" int printf(const char *, ...);

class Baud {
 public:
  Baud(int divisor) : divisor_(divisor) {}
  int divisor() const { return divisor_; }

 private:
  int divisor_;
};

const int &timeoutTicks = 50;
const int &retryLimit = 3;
const Baud &consoleBaud = Baud(12);

int sensorPeriod();
int sensorChannels();
int sensorWindow();

int main() {
  printf("main: timeout %d retries %d baud %d\n", timeoutTicks, retryLimit, consoleBaud.divisor());
  printf("sensor: period %d channels %d window %d\n", sensorPeriod(), sensorChannels(), sensorWindow());
  return timeoutTicks + retryLimit == 53 ? 0 : 1;
}

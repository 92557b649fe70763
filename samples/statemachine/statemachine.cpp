// A table-driven state machine: a traffic light with a pedestrian button.
// Each step takes the next event, looks up the transition in the table and
// counts the time spent in each state. The result is the exit status:
// the final state times 32 plus the number of steps taken.
enum State { red, redAmber, green, amber, walk, stateCount };
enum Event { tick, button, eventCount };

// next[state][event], the states by number (red 0, red-amber 1, green 2,
// amber 3, walk 4).
const unsigned char next[5][2] = {
    {1, 4},  // red: a tick moves on, the button lets people walk
    {2, 2},  // red-amber
    {3, 3},  // green: the button ends green early
    {0, 0},  // amber
    {0, 4},  // walk: a tick ends it
};

// The events by number (tick 0, button 1).
const unsigned char events[] = {0, 0, 1, 0, 0, 1, 0, 0, 0, 1};

int main() {
  unsigned int timeIn[stateCount];
  for (int s = 0; s < stateCount; s++) timeIn[s] = 0;
  State state;
  state = red;
  int steps = 0;
  for (unsigned int i = 0; i < sizeof(events); i++) {
    timeIn[state]++;
    state = (State)next[state][events[i]];
    steps++;
    if (state == walk && timeIn[walk] >= 2) break;
  }
  int result;
  result = state * 32 + steps;
  return result;
}

// An undefined name: the translation fails with a message.
int main() {
  int value;
  value = undeclaredName;
  return value;
}

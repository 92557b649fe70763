// C++ that EC++ leaves out (namespaces): quillon refuses it.
namespace counts {
int value = 3;
}
int main() { return counts::value; }

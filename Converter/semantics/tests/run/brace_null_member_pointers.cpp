// A literal 0 for a member pointer inside a brace list: each element of
// an array, a member of a structure, a static local and a file-scope array.
extern "C" int printf(const char *, ...);
struct M {
    int x;
    void f() { printf("f %d\n", x); }
    void g() { printf("g %d\n", x + 1); }
};
typedef void (M::*Act)();
struct E { int n; Act a; };
Act file[3] = { 0, &M::g, 0 };
int main() {
    M m; m.x = 1;
    Act t[2] = { &M::f, 0 };
    E e = { 1, 0 };
    E es[2] = { { 2, &M::f }, { 3, 0 } };
    int M::*dp[2] = { &M::x, 0 };
    static Act st[2] = { 0, &M::g };
    (m.*t[0])();
    (m.*st[1])();
    (m.*file[1])();
    (m.*es[0].a)();
    printf("%d %d %d %d %d\n", t[1] == 0, e.a == 0, dp[1] == 0, st[0] == 0, es[1].a == 0);
    printf("%d %d %d\n", file[0] == 0, file[2] == 0, m.*dp[0]);
    return 0;
}

// ecpp-sem options: --rtx
// Under RTX the entry is the task _main_task with task number 0.
int main() {
  return 0;
}

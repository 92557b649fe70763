// A marked diagnostic that the source cannot give: the runner must fail.
int fine; // expect T205

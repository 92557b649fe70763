one
two	and
three
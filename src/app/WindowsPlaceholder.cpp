// Replaced as the window library gains its classes.

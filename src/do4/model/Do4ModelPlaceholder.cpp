// Replaced as this library gains its classes.

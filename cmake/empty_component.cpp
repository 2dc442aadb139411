// A component whose sources have not arrived yet still forms a library.

// VorBeacon71U: the shared library is the code of lumio_VorBeacon, linked
// whole; the version script beside this file decides what it exports.

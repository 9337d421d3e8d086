// Stands for a broken or foreign libhamlib.so.4: it has Hamlib's name and
// one of its functions, and none of the others.
extern "C" int rig_init() { return 0; }

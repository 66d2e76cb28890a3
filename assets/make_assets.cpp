// make_assets <outdir>: draws every picture and sound the suite ships.
// Nothing is imported: skins, buttons, icon and chime are made here at build
// time, so the look lives in code that a reviewer can read and change.
//
// Output is deterministic: no clocks, fixed fonts, and the one noise source
// (the cleaner's swish) is a generator with a fixed seed.

#include "assets/art.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_assets <outdir>\n");
        return 2;
    }
    QGuiApplication app(argc, argv);
    const QString out = QString::fromLocal8Bit(argv[1]);
    const bool zelvora = art::makeZelvora(out);
    const bool brenvik = art::makeBrenvik(out);
    const bool nimbrel = art::makeNimbrel(out);
    const bool icons = art::makeAppIcons(out);
    return zelvora && brenvik && nimbrel && icons ? 0 : 1;
}

/*
 * Feeds the input in as a record file that is opened, counted and listed. At most the first four
 * sections are read as layout settings, as a string list under Lines and as a float under an empty
 * key. The file is then written to, has a key deleted and loses its last section. A DataFileError
 * ends the input as a refusal.
 */
#include "fuzztargets.h"

#include "engine/datafile.h"
#include "engine/layoutsettings.h"

namespace fuzz {

int DataFile(const uint8_t* data, size_t size) {
    const QString path = ScratchFile(QStringLiteral("records.dat"), data, size);
    try {
        const auto file = OpenDataFile(path);
        file->RecordCount();
        QStringList sections;
        file->ReadSections(sections);
        for (const QString& section : sections.mid(0, 4)) {
            TLayoutSettings settings;
            // The layout-settings read catches its own refusal, so the other reads of that section
            // still run.
            try {
                ReadLayoutSettings(*file, section, settings);
            } catch (const DataFileError&) {
            }
            QStringList lines;
            file->ReadStrings(section, QStringLiteral("Lines"), lines);
            file->ReadFloat(section, QString(), 0.0);
        }
        // Writing into whatever was read: a damaged file refuses or is mended, never worse.
        file->WriteString(QStringLiteral("Fuzz"), QStringLiteral("Name"), QStringLiteral("value"));
        // Writes into the first section that was read, or into Fuzz when the file has none.
        file->WriteInteger(sections.value(0, QStringLiteral("Fuzz")), QStringLiteral("N"), 7);
        file->DeleteKey(QStringLiteral("Fuzz"), QStringLiteral("Name"));
        if (!sections.isEmpty())
            file->EraseSection(sections.last());
    } catch (const DataFileError&) {
    }
    return 0;
}

} // namespace fuzz

// The database probe: any bytes written as a file and judged, as a restore
// candidate, a backup copy or the file at the database path would be.  The
// first byte says what lies beside the file: bit 0 a rollback journal, bit 1
// a -wal, made of the input's last (byte >> 2) * 64 bytes (the journal after
// its magic).
#include "FuzzSupport.h"

#include "store/DatabaseProbe.h"

#include <QFile>

using namespace moquan;

namespace {

void put(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    FUZZ_CHECK(f.write(bytes) == bytes.size());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const QString db = fuzz::scratch() + QStringLiteral("/candidate.db");
    const QString journal = db + QStringLiteral("-journal");
    const QString wal = db + QStringLiteral("-wal");
    QFile::remove(journal);
    QFile::remove(wal);

    const QByteArray body(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));
    put(db, body);
    const QByteArray tail = body.right(qsizetype(data[0] >> 2) * 64);
    if (data[0] & 1)
        put(journal, QByteArray("\xd9\xd5\x05\xf9\x20\xa1\x63\xd7", 8) + tail);
    if (data[0] & 2)
        put(wal, tail);

    const ProbeResult quick = probeDatabaseFile(db, ProbeDepth::Tables);
    const ProbeResult full = probeDatabaseFile(db, ProbeDepth::Integrity);
    // The deeper check never passes what the quick one refused, and the probe
    // leaves the file as it found it.
    if (full == ProbeResult::Good)
        FUZZ_CHECK(quick == ProbeResult::Good);
    QFile f(db);
    FUZZ_CHECK(f.open(QIODevice::ReadOnly) && f.readAll() == body);
    FUZZ_CHECK(!probeResultText(full).isEmpty() || full == ProbeResult::Good);
    return 0;
}

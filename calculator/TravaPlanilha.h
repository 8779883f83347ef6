#pragma once

#include <QString>

class Connection;

// A worksheet's lock on the database server (a named lock), held while a station claims the
// worksheet (copies its saved rows into its working ones) or rewrites its saved rows. Another
// station's claim or save of the same worksheet waits for it: the check that no other station
// holds the worksheet and the copy that follows run as one step whatever engine keeps the
// tables, and an opener never meets the saved rows halfway through a save. The server gives
// the lock up when the connection ends.
class TravaPlanilha
{
public:
    // How long a station waits for another one's save or claim to end.
    static constexpr int kEsperaSegundos = 60;

    // Waits up to kEsperaSegundos for the lock of the worksheet with code `codigo`; a TecError
    // when the server cannot say.
    TravaPlanilha(Connection &connection, const QString &codigo);
    ~TravaPlanilha();
    TravaPlanilha(const TravaPlanilha &) = delete;
    TravaPlanilha &operator=(const TravaPlanilha &) = delete;

    // False when another station held it the whole time.
    bool obtida() const { return m_obtida; }

private:
    Connection &m_connection;
    QString m_codigo;
    bool m_obtida = false;
};

/*
 * Gives this machine a short identifying text: GetLocalIP queries Qt for the addresses and host
 * name, and EscolheEnderecoLocal chooses from them without touching the system.
 */
#include "calculator/NetworkTools.h"

#include <QHostAddress>
#include <QHostInfo>
#include <QNetworkInterface>

QString EscolheEnderecoLocal(const QList<QHostAddress> &addresses, const QString &hostName)
{
    // With several usable addresses, the list's order decides.
    for (const QHostAddress &address : addresses) {
        if (address.protocol() == QAbstractSocket::IPv4Protocol && !address.isLoopback())
            return address.toString();
    }
    const QString name = hostName.left(20);
    return name.isEmpty() ? QStringLiteral("localhost") : name;
}

QString GetLocalIP()
{
    return EscolheEnderecoLocal(QNetworkInterface::allAddresses(), QHostInfo::localHostName());
}

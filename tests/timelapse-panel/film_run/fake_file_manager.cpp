// A stand-in for a file manager on the session bus, for the real runs: it owns the file managers' shared
// name, answers ShowItems and writes each call's URIs and startup id as one line into the file it is
// given, then goes on until it is terminated.
//
//     verdany_fake_file_manager <calls file>

#include <cstdio>
#include <fstream>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QStringList>

namespace {

class FakeFileManager : public QDBusVirtualObject {
public:
    explicit FakeFileManager(std::string file) : file_(std::move(file)) {}

    QString introspect(const QString&) const override {
        return R"(<interface name="org.freedesktop.FileManager1"><method name="ShowItems">)"
               R"(<arg type="as" direction="in"/><arg type="s" direction="in"/></method></interface>)";
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != "ShowItems" || message.arguments().size() != 2) {
            connection.send(message.createErrorReply(QDBusError::UnknownMethod, message.member()));
            return true;
        }
        std::ofstream out(file_, std::ios::app);
        out << "ShowItems " << message.arguments().at(0).toStringList().join(' ').toStdString() << " \""
            << message.arguments().at(1).toString().toStdString() << "\"\n";
        connection.send(message.createReply());
        return true;
    }

private:
    std::string file_;
};

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: verdany_fake_file_manager <calls file>\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    QDBusConnection bus = QDBusConnection::sessionBus();
    FakeFileManager manager(argv[1]);
    if (!bus.registerVirtualObject("/org/freedesktop/FileManager1", &manager) ||
        !bus.registerService("org.freedesktop.FileManager1")) {
        std::fprintf(stderr, "verdany_fake_file_manager: %s\n",
                     bus.lastError().message().toLocal8Bit().data());
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}

#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

// Sets the time zone for one test and puts the previous one back.
class ZonaHoraria {
public:
    explicit ZonaHoraria(const char* zona) {
        if (const char* previa = std::getenv("TZ")) previa_ = previa;
        cambiar(zona);
    }
    ~ZonaHoraria() {
        if (previa_) setenv("TZ", previa_->c_str(), 1);
        else unsetenv("TZ");
        tzset();
    }
    ZonaHoraria(const ZonaHoraria&) = delete;
    ZonaHoraria& operator=(const ZonaHoraria&) = delete;

    static void cambiar(const char* zona) {
        setenv("TZ", zona, 1);
        tzset();
    }

private:
    std::optional<std::string> previa_;
};

#pragma once

#include <httplib.h>

#include "gift/accounts.h"
#include "gift/gift_desk.h"
#include "gift/request_guard.h"

namespace verdany {

// Puts the service's requests on an HTTP server: the guard before routing, the account check of every
// gift request, the decoding of headers and bodies and the encoding of answers. Everything the requests
// mean is the desk's and the accounts'.
class GiftRoutes {
public:
    GiftRoutes(GiftDesk& desk, Accounts& accounts, HeadRules rules);

    // Adds every route, the guard and the handlers of errors and of "Expect: 100-continue" to `server`,
    // which must outlive nothing here but must not outlive this object.
    void install(httplib::Server& server);

private:
    void pending(const httplib::Request& request, httplib::Response& response);
    void send(const httplib::Request& request, httplib::Response& response,
              const httplib::ContentReader& body);
    void download(const httplib::Request& request, httplib::Response& response);
    void taken(const httplib::Request& request, httplib::Response& response,
               const httplib::ContentReader& body);
    void copies(const httplib::Request& request, httplib::Response& response,
                const httplib::ContentReader& body);
    int earlyAnswer(const httplib::Request& request, httplib::Response& response);
    std::optional<std::string> account(const httplib::Request& request, httplib::Response& response);

    GiftDesk& desk_;
    Accounts& accounts_;
    HeadRules rules_;
};

}  // namespace verdany

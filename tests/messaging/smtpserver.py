#!/usr/bin/env python3
"""SMTP server on loopback for the mail tests: saves each message as JSON in a folder and counts
connections. Prints its port on the first line of output.

    smtpserver.py <folder> [user password [certificate key]]

With a certificate it offers STARTTLS and accepts a login only after it. With SMTPUTF8=1 in the
environment it offers SMTPUTF8. A message to an address
that begins with "stall" is taken in but never answered, as a server that hangs after DATA.
"""
import asyncio
import email
import email.policy
import json
import ssl
import logging
import os
import sys
import warnings

warnings.simplefilter("ignore")  # the plain-text login is meant for loopback tests
logging.disable(logging.CRITICAL)  # a refused handshake is what some tests expect

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword


class Saver:
    def __init__(self, folder):
        self.folder = folder
        self.count = 0

    async def handle_DATA(self, server, session, envelope):
        if any(r.startswith("stall") for r in envelope.rcpt_tos):
            with open(os.path.join(self.folder, "stalled"), "w") as f:
                f.write("1")
            await asyncio.sleep(3600)
        self.count += 1
        msg = email.message_from_bytes(envelope.original_content, policy=email.policy.default)
        record = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "from": str(msg["From"]),
            "to": str(msg["To"]),
            "reply_to": str(msg["Reply-To"]),
            "subject": str(msg["Subject"]),
            "raw_subject": envelope.original_content.split(b"\r\nSubject: ", 1)[1].split(b"\r\n", 1)[0].decode(),
            "body": msg.get_content(),
            "charset": msg.get_content_charset(),
            "authenticated": bool(session.authenticated),
            "tls": session.ssl is not None,
        }
        path = os.path.join(self.folder, "%04d.json" % self.count)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            json.dump(record, f, ensure_ascii=False)
        os.replace(path + ".tmp", path)
        return "250 OK"


def main():
    folder = sys.argv[1]
    credentials = (sys.argv[2].encode(), sys.argv[3].encode()) if len(sys.argv) > 3 else None
    handler = Saver(folder)
    connections = [0]

    def authenticator(server, session, envelope, mechanism, auth_data):
        ok = isinstance(auth_data, LoginPassword) and (auth_data.login, auth_data.password) == credentials
        return AuthResult(success=ok, handled=False)

    class Counting(SMTP):
        def connection_made(self, transport):
            connections[0] += 1
            with open(os.path.join(folder, "connections"), "w") as f:
                f.write(str(connections[0]))
            super().connection_made(transport)

    kwargs = {}
    if os.environ.get("SMTPUTF8") == "1":
        kwargs["enable_SMTPUTF8"] = True
    if credentials:
        kwargs.update(authenticator=authenticator, auth_required=True, auth_require_tls=False)
    if len(sys.argv) > 5:
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(sys.argv[4], sys.argv[5])
        kwargs.update(tls_context=context, auth_require_tls=True)
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    server = loop.run_until_complete(
        loop.create_server(lambda: Counting(handler, **kwargs), "127.0.0.1", 0))
    print(server.sockets[0].getsockname()[1], flush=True)
    try:
        loop.run_forever()
    finally:
        server.close()


if __name__ == "__main__":
    main()

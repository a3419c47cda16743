#!/usr/bin/env python3
"""Starts and stops the update servers the end-to-end tests fetch from: Debian's nginx
for HTTP (range requests included) and an FTP server of python3-pyftpdlib, both
serving one folder on 127.0.0.1, on free ports picked when they start (several
checkouts may test on one machine at once). Neither needs privileges: both run
from a state folder of their own with their configuration, logs and process ids.

  update-servers.py start STATE SERVED   start both; writes STATE/servers.ini
  update-servers.py stop STATE           stop both
  update-servers.py serve-ftp STATE SERVED PORT   (the FTP server itself)

servers.ini holds "http_port=", "ftp_port=" and "served=" lines. nginx serves
/slow/ at a limited rate, so a test can see a transfer under way; its access log
(STATE/nginx-access.log) names each request's status and Range header.
"""
import os
import signal
import socket
import subprocess
import sys
import time

NGINX = '/usr/sbin/nginx'
PYTHON = '/usr/bin/python3'  # Debian's, which has pyftpdlib
ATTEMPTS = 5


def free_port():
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


def answers(port, limit=10.0):
    deadline = time.time() + limit
    while time.time() < deadline:
        try:
            with socket.create_connection(('127.0.0.1', port), timeout=1):
                return True
        except OSError:
            time.sleep(0.1)
    return False


def read_pid(path):
    try:
        with open(path) as f:
            return int(f.read().strip())
    except (OSError, ValueError):
        return None


def alive(pid):
    try:
        os.kill(pid, 0)
        return True
    except OSError:
        return False


def end_process(pid_file, sig=signal.SIGTERM):
    pid = read_pid(pid_file)
    if pid and alive(pid):
        os.kill(pid, sig)
        for _ in range(100):
            if not alive(pid):
                break
            time.sleep(0.05)
    try:
        os.remove(pid_file)
    except OSError:
        pass


def nginx_config(state, served, port):
    temp = os.path.join(state, 'nginx-temp')
    os.makedirs(temp, exist_ok=True)
    # Started by root, the workers drop to nobody; started by a user, they stay that user.
    user = 'user nobody nogroup;\n' if os.geteuid() == 0 else ''
    return f'''{user}worker_processes 1;
pid {state}/nginx.pid;
error_log {state}/nginx-error.log warn;
events {{ worker_connections 64; }}
http {{
    types {{ text/xml xml; application/zip zip; image/png png; text/plain txt sig; }}
    default_type application/octet-stream;
    log_format ranges '$request_method $uri $status range=[$http_range]';
    access_log {state}/nginx-access.log ranges;
    client_body_temp_path {temp}/body;
    proxy_temp_path {temp}/proxy;
    fastcgi_temp_path {temp}/fastcgi;
    uwsgi_temp_path {temp}/uwsgi;
    scgi_temp_path {temp}/scgi;
    sendfile off;
    server {{
        listen 127.0.0.1:{port};
        root {served};
        location /slow/ {{ limit_rate 200k; }}
    }}
}}
'''


def start_nginx(state, served):
    conf = os.path.join(state, 'nginx.conf')
    for _ in range(ATTEMPTS):
        port = free_port()
        with open(conf, 'w') as f:
            f.write(nginx_config(state, served, port))
        result = subprocess.run([NGINX, '-p', state, '-c', conf, '-e', os.path.join(state, 'nginx-error.log')],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT)
        if result.returncode == 0 and answers(port):
            return port
        end_process(os.path.join(state, 'nginx.pid'), signal.SIGQUIT)
    raise SystemExit('update-servers: nginx did not start: ' + result.stdout.decode(errors='replace'))


def start_ftp(state, served):
    for _ in range(ATTEMPTS):
        port = free_port()
        log = open(os.path.join(state, 'ftp.log'), 'ab')
        process = subprocess.Popen([PYTHON, os.path.abspath(__file__), 'serve-ftp', state, served, str(port)],
                                   stdout=log, stderr=log, stdin=subprocess.DEVNULL, start_new_session=True)
        with open(os.path.join(state, 'ftp.pid'), 'w') as f:
            f.write(str(process.pid))
        if answers(port):
            return port
        end_process(os.path.join(state, 'ftp.pid'))
    raise SystemExit('update-servers: the FTP server did not start (see ftp.log)')


def serve_ftp(state, served, port):
    import logging
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer
    logging.basicConfig(filename=os.path.join(state, 'ftp.log'), level=logging.INFO)
    authorizer = DummyAuthorizer()
    authorizer.add_anonymous(served, perm='elr')  # read only
    handler = FTPHandler
    handler.authorizer = authorizer
    server = FTPServer(('127.0.0.1', port), handler)
    server.serve_forever()


def start(state, served):
    state, served = os.path.abspath(state), os.path.abspath(served)
    os.makedirs(state, exist_ok=True)
    os.makedirs(served, exist_ok=True)
    stop(state)
    for log in ('nginx-access.log', 'nginx-error.log', 'ftp.log'):
        open(os.path.join(state, log), 'w').close()
    http_port = start_nginx(state, served)
    ftp_port = start_ftp(state, served)
    with open(os.path.join(state, 'servers.ini.tmp'), 'w') as f:
        f.write(f'http_port={http_port}\nftp_port={ftp_port}\nserved={served}\n')
    os.replace(os.path.join(state, 'servers.ini.tmp'), os.path.join(state, 'servers.ini'))
    print(f'update-servers: HTTP on 127.0.0.1:{http_port}, FTP on 127.0.0.1:{ftp_port}, serving {served}')


def stop(state):
    state = os.path.abspath(state)
    end_process(os.path.join(state, 'nginx.pid'), signal.SIGQUIT)
    end_process(os.path.join(state, 'ftp.pid'))
    try:
        os.remove(os.path.join(state, 'servers.ini'))
    except OSError:
        pass


def main(argv):
    if len(argv) == 4 and argv[1] == 'start':
        start(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == 'stop':
        stop(argv[2])
    elif len(argv) == 5 and argv[1] == 'serve-ftp':
        serve_ftp(argv[2], argv[3], int(argv[4]))
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main(sys.argv)

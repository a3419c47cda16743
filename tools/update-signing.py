#!/usr/bin/env python3
"""Signs software and firmware updates with the publisher's key (ECDSA P-256 over
SHA-256), using the openssl command-line tool. The format is described in
docs/UpdateSigning.md.

The programs check every update against the publisher's public key (built in, or the
setting "AU_PublicKey": 128 hexadecimal digits, X then Y). A signature is written as
128 hexadecimal digits (r then s) of the SHA-256 of what is signed.

  update-signing.py keygen PRIVATE.pem      make a key pair; prints the public key
  update-signing.py public-key PRIVATE.pem  prints the public key of a private key
  update-signing.py sign PRIVATE.pem FILE.. writes FILE.sig beside each file (the
                                            version-information files)
  update-signing.py signature PRIVATE.pem FILE
                                            prints FILE's signature
  update-signing.py patch-signature PRIVATE.pem VERSION LIBRARY [NAME]
                                            prints the PATCHSIG of a patch library:
                                            the signature of the statement below
  update-signing.py statement VERSION LIBRARY [NAME]
                                            prints that statement
  update-signing.py issued                  prints the time now as ISSUED wants it
  update-signing.py digest FILE..           prints each file's SHA256 and SIZE

A patch library is not signed as bare bytes but as a statement that binds it to one
release of the product (a signature of the bare library, the earlier form, is
refused):

  Palmora patch library
  product: Tapdeck
  version: <the VERSION of its DOWNLOAD2 item>
  file: <its name in its archive, NAME; the library's own file name by default>
  sha256: <its SHA-256, 64 lower-case hexadecimal digits>

(each line ends with a line feed). The copy manager refuses a release that is not
newer than the installed "Ver" followed by "Bld".

Every version-information file carries, directly inside VERINFO, its kind and the
time it was issued, both signed with it:

  <KIND>software</KIND>   (the download manager's file; "firmware" for QvVerMng's)
  <ISSUED>YYYYMMDDhhmmss</ISSUED>   (UTC, 14 digits)

The updaters refuse a file of the other kind, and a file at the address the settings
name that was issued before the newest one they accepted (a replayed one): issue each
new file with a later time than the one it replaces.

A release: sign each patch library for the version it installs (PATCHSIG), zip it
alone, put the archive's digest and size into SHA256 and SIZE beside its URL, then
sign the version-information file and publish it with its ".sig" beside it. The
private key never goes into the repository or onto the update server.

  update-signing.py test-key-header FOLDER  (the build of the tests) a key pair of the
                                            tests' own and one signature made with it,
                                            as TestPublisherKey.h in FOLDER
"""
import datetime
import hashlib
import os
import re
import subprocess
import sys
import tempfile

PATCH_PRODUCT = 'Tapdeck'


def openssl(*args, data=None):
    return subprocess.run(['openssl', *args], input=data, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          check=True).stdout


def key_numbers(private_pem):
    """(private scalar, public X||Y) as bytes."""
    text = openssl('ec', '-in', private_pem, '-text', '-noout').decode()
    blocks = {}
    current = None
    for line in text.splitlines():
        m = re.match(r'^(priv|pub):\s*$', line)
        if m:
            current = m.group(1)
            blocks[current] = ''
        elif current and re.match(r'^\s+[0-9a-f:]+$', line):
            blocks[current] += line.strip()
        else:
            current = None
    priv = bytes.fromhex(blocks['priv'].replace(':', ''))
    pub = bytes.fromhex(blocks['pub'].replace(':', ''))
    if len(pub) != 65 or pub[0] != 4:
        raise SystemExit('not an uncompressed P-256 public key')
    return priv.rjust(32, b'\0')[-32:], pub[1:]


def der_integers(der):
    """The two integers of a DER ECDSA-Sig-Value."""
    def length(pos):
        n = der[pos]
        if n < 0x80:
            return n, pos + 1
        count = n & 0x7f
        return int.from_bytes(der[pos + 1:pos + 1 + count], 'big'), pos + 1 + count
    if der[0] != 0x30:
        raise SystemExit('not a DER signature')
    _, pos = length(1)
    values = []
    for _ in range(2):
        if der[pos] != 0x02:
            raise SystemExit('not a DER signature')
        n, pos = length(pos + 1)
        values.append(int.from_bytes(der[pos:pos + n], 'big'))
        pos += n
    return values


def signature_of(private_pem, path):
    der = openssl('dgst', '-sha256', '-sign', private_pem, '-binary', path)
    r, s = der_integers(der)
    return (r.to_bytes(32, 'big') + s.to_bytes(32, 'big')).hex()


def patch_statement(version, library, name=None):
    """What a patch library's PATCHSIG signs: the library bound to one release."""
    with open(library, 'rb') as f:
        digest = hashlib.sha256(f.read()).hexdigest()
    name = name or os.path.basename(library)
    return (f'Palmora patch library\nproduct: {PATCH_PRODUCT}\nversion: {version}\nfile: {name}\n'
            f'sha256: {digest}\n').encode('ascii')


def patch_signature_of(private_pem, version, library, name=None):
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, 'statement')
        with open(path, 'wb') as f:
            f.write(patch_statement(version, library, name))
        return signature_of(private_pem, path)


def keygen(private_pem):
    if os.path.exists(private_pem):
        raise SystemExit(f'{private_pem} exists')
    openssl('ecparam', '-name', 'prime256v1', '-genkey', '-noout', '-out', private_pem)
    os.chmod(private_pem, 0o600)
    print(key_numbers(private_pem)[1].hex())


def test_key_header(folder):
    os.makedirs(folder, exist_ok=True)
    with tempfile.TemporaryDirectory() as tmp:
        pem = os.path.join(tmp, 'test.pem')
        openssl('ecparam', '-name', 'prime256v1', '-genkey', '-noout', '-out', pem)
        private, public = key_numbers(pem)
        message = b'Signed by openssl for the signature tests.\n'
        data = os.path.join(tmp, 'message')
        with open(data, 'wb') as f:
            f.write(message)
        signature = signature_of(pem, data)
        library = os.path.join(tmp, 'library')
        library_bytes = b'Signed by openssl as a patch library.\n'
        with open(library, 'wb') as f:
            f.write(library_bytes)
        patch_signature = patch_signature_of(pem, '1.30', library, 'Update.dll')
        with open(os.path.join(folder, 'test-private.pem'), 'wb') as f, open(pem, 'rb') as src:
            f.write(src.read())
    header = f'''// Made by tools/update-signing.py when the tests are built: a key pair of the tests'
// own (never the publisher's) and one signature openssl made with it.
#pragma once
constexpr char kTestPublicKey[] = "{public.hex()}";
constexpr char kTestPrivateScalar[] = "{private.hex()}";
constexpr char kOpensslMessage[] = "{message.decode().replace(chr(10), chr(92) + 'n')}";
constexpr char kOpensslSignature[] = "{signature}";
// A patch library's bytes and its PATCHSIG for release 1.30, name "Update.dll".
constexpr char kOpensslPatchLibrary[] = "{library_bytes.decode().replace(chr(10), chr(92) + 'n')}";
constexpr char kOpensslPatchSignature[] = "{patch_signature}";
'''
    path = os.path.join(folder, 'TestPublisherKey.h')
    with open(path + '.tmp', 'w') as f:
        f.write(header)
    os.replace(path + '.tmp', path)


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    command, args = argv[1], argv[2:]
    if command == 'keygen' and len(args) == 1:
        keygen(args[0])
    elif command == 'public-key' and len(args) == 1:
        print(key_numbers(args[0])[1].hex())
    elif command == 'sign' and len(args) >= 2:
        for path in args[1:]:
            with open(path + '.sig', 'w') as f:
                f.write(signature_of(args[0], path) + '\n')
    elif command == 'signature' and len(args) == 2:
        print(signature_of(args[0], args[1]))
    elif command == 'patch-signature' and len(args) in (3, 4):
        print(patch_signature_of(*args))
    elif command == 'statement' and len(args) in (2, 3):
        sys.stdout.write(patch_statement(*args).decode('ascii'))
    elif command == 'issued' and not args:
        print(datetime.datetime.now(datetime.timezone.utc).strftime('%Y%m%d%H%M%S'))
    elif command == 'digest' and args:
        for path in args:
            with open(path, 'rb') as f:
                data = f.read()
            print(f'{path}\tSHA256 {hashlib.sha256(data).hexdigest()}\tSIZE {len(data)}')
    elif command == 'test-key-header' and len(args) == 1:
        test_key_header(args[0])
    else:
        raise SystemExit(__doc__)


if __name__ == '__main__':
    main(sys.argv)

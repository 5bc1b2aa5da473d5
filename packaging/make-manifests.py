#!/usr/bin/env python3
"""Writes the manifests that winget and Scoop install a release of Orvalen from.

    packaging/make-manifests.py VERSION DOWNLOAD_URL SETUP ZIP OUT_FOLDER

SETUP is the installer and ZIP the portable zip, both as they will be published under
DOWNLOAD_URL (their names appended to it). Into OUT_FOLDER go:
  Orvalen.Orvalen.yaml  a winget manifest (one file) for the installer, run silently
  orvalen.json          a Scoop manifest for the zip, with orvalen-cli.exe on the PATH
Each holds the SHA-256 of the file it installs; the same inputs give the same bytes.
"""
import hashlib
import json
import os
import sys

DESCRIPTION = "Turns bitmaps, PNG pictures and other images into Windows icons (.ico)."
PUBLISHER = "the Orvalen authors"


def sha256(path):
    digest = hashlib.sha256()
    with open(path, "rb") as file:
        for block in iter(lambda: file.read(1 << 20), b""):
            digest.update(block)
    return digest.hexdigest()


def winget_manifest(version, setup_url, setup_hash):
    # Every value is a plain word, a version, a hash or a URL, which YAML takes unquoted;
    # the description is quoted as JSON, which YAML reads too.
    return "\n".join([
        "# A winget manifest of one file for the Orvalen installer.",
        "PackageIdentifier: Orvalen.Orvalen",
        f"PackageVersion: {version}",
        "PackageLocale: en-US",
        f"Publisher: {PUBLISHER}",
        "PackageName: Orvalen",
        "License: MIT",
        f"ShortDescription: {json.dumps(DESCRIPTION)}",
        "Installers:",
        "  - Architecture: x64",
        "    InstallerType: nullsoft",
        "    Scope: machine",
        f"    InstallerUrl: {setup_url}",
        f"    InstallerSha256: {setup_hash.upper()}",
        "    InstallerSwitches:",
        "      Silent: /S",
        "      SilentWithProgress: /S",
        "ManifestType: singleton",
        "ManifestVersion: 1.6.0",
        "",
    ])


def scoop_manifest(version, zip_url, zip_hash):
    manifest = {
        "version": version,
        "description": DESCRIPTION,
        "license": "MIT",
        "architecture": {"64bit": {"url": zip_url, "hash": zip_hash}},
        "bin": "orvalen-cli.exe",
        "shortcuts": [["orvalen.exe", "Orvalen"]],
    }
    return json.dumps(manifest, indent=4, ensure_ascii=False) + "\n"


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    version, url, setup, zip_file, out = sys.argv[1:]
    url = url.rstrip("/")
    setup_url = f"{url}/{os.path.basename(setup)}"
    zip_url = f"{url}/{os.path.basename(zip_file)}"
    with open(os.path.join(out, "Orvalen.Orvalen.yaml"), "w", encoding="utf-8", newline="\n") as f:
        f.write(winget_manifest(version, setup_url, sha256(setup)))
    with open(os.path.join(out, "orvalen.json"), "w", encoding="utf-8", newline="\n") as f:
        f.write(scoop_manifest(version, zip_url, sha256(zip_file)))


if __name__ == "__main__":
    main()

# The two commands of the project: `make run` and `make test`; `make package` makes the
# Debian package.
BUILD    ?= build
JOBS     ?= $(shell nproc)
PACKAGES := cmake make g++ pkg-config qt6-base-dev qt6-base-dev-tools qt6-svg-dev \
            qt6-webengine-dev libgl-dev libsqlite3-dev libbenchmark-dev xdg-utils fonts-dejavu-core \
            util-linux dpkg-dev file desktop-file-utils appstream qt6-translations-l10n \
            postgresql libpq-dev libical-dev xvfb xauth openbox x11-utils

.PHONY: all deps configure build run test bench package format clean

all: build

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $$missing; \
	  else \
	    echo "Brakuje pakietów. Zainstaluj je poleceniem:"; \
	    echo "  sudo apt-get install -y --no-install-recommends$$missing"; \
	    exit 1; \
	  fi; \
	fi

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release

configure: deps $(BUILD)/CMakeCache.txt

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	cd $(BUILD)/stage && ./kompendor

test: build
	cd $(BUILD) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS)

package: build
	cd $(BUILD) && cpack -G DEB
	@if command -v lintian >/dev/null; then \
	  echo "== lintian"; \
	  lintian --fail-on error,warning $(BUILD)/kompendor_*.deb && echo "lintian: bez błędów i ostrzeżeń"; \
	else \
	  echo "lintian nie jest zainstalowany: pakiet nie został sprawdzony."; \
	fi

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

format:
	cmake --build $(BUILD) --target format

clean:
	rm -rf $(BUILD)

# Top-level build: CMake for the service and the shell, npm for the interface.
# `make run` builds and starts the app, `make test` builds and runs every test.

BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
DIST       := dist

.PHONY: all deps build frontend native dist run run-service test test-native test-asan \
        test-suites test-frontend test-e2e test-desktop bench format clean install package

all: build

deps:
	@scripts/deps.sh

frontend: deps
	cd frontend && npm run build

native: deps frontend
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

dist: native
	@mkdir -p $(DIST)/sidecar
	cp -f $(BUILD)/service/gantt-sidecar $(DIST)/sidecar/gantt-sidecar
	@if [ -f $(BUILD)/shell/lumora-gantt ]; then cp -f $(BUILD)/shell/lumora-gantt $(DIST)/lumora-gantt; fi

build: dist

PREFIX ?= /usr/local
install: native
	cmake --install $(BUILD) --prefix "$(PREFIX)"

package: native
	cd $(BUILD) && cpack -G DEB -B "$(CURDIR)/$(BUILD)/package"
	@mkdir -p $(DIST) && cp $(BUILD)/package/lumora-gantt_*.deb $(DIST)/ && ls $(DIST)/*.deb

run: build
	@if [ -x $(DIST)/lumora-gantt ]; then scripts/run-app.sh; \
	else echo "starting the service on 127.0.0.1:8010"; \
	  $(DIST)/sidecar/gantt-sidecar --port 8010 --data-dir "$${XDG_DATA_HOME:-$$HOME/.local/share}/com.lumora.gantt"; fi

run-service: build
	$(DIST)/sidecar/gantt-sidecar --port 8010 --data-dir "$${XDG_DATA_HOME:-$$HOME/.local/share}/com.lumora.gantt"

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DLUMORA_SANITIZE=ON \
	  -DLUMORA_BUILD_SHELL=OFF -DLUMORA_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1 ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE no-asan

test-frontend: deps
	cd frontend && npm run typecheck && npm run lint && npm run test && npm run test:zones

test-e2e: build
	scripts/e2e.sh

test-desktop: build package
	e2e/desktop/run.sh

test:
	@start=$$(date +%s); status=0; \
	$(MAKE) --no-print-directory test-suites || status=$$?; \
	if [ $$status = 0 ] ; then verdict="every suite passed"; else verdict="FAILED (exit $$status)"; fi; \
	echo "make test: $$verdict in $$(( $$(date +%s) - start )) s"; exit $$status

test-suites: test-native test-asan test-frontend test-e2e test-desktop

bench: build
	@scripts/bench.sh

format:
	find service shell bench -name '*.cpp' -o -name '*.h' | xargs clang-format -i
	cd frontend && npm run format

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(DIST) frontend/dist

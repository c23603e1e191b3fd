package org.crowdrun.host;

import java.util.ArrayList;
import java.util.List;
import java.util.Map;
import java.util.concurrent.ConcurrentHashMap;
import java.util.concurrent.ExecutorService;
import java.util.concurrent.Executors;
import java.util.concurrent.Future;
import java.util.concurrent.TimeUnit;
import org.crowdrun.player.GamePlayer;
import org.crowdrun.sdk.ChannelBridge;

/**
 * Stands in for the game's Android activity on a desktop JVM: the same methods the game calls
 * on a phone, handed to the same ChannelBridge, over a HostChannelSdk. It records every call
 * and can make a method throw, so the native side's failure handling can be watched.
 */
public final class HostActivity {
    private final HostChannelSdk sdk;
    private final ChannelBridge bridge;
    private final List<String> requests = new ArrayList<>();
    private final List<String> flagQueries = new ArrayList<>();
    private final Map<String, String> failures = new ConcurrentHashMap<>();
    private final ExecutorService uiThread =
            Executors.newSingleThreadExecutor(
                    r -> {
                        Thread t = new Thread(r, "android-ui");
                        t.setDaemon(true);
                        return t;
                    });
    private volatile boolean logRequests;

    public HostActivity(HostChannelSdk sdk) {
        this.sdk = sdk;
        this.bridge = new ChannelBridge(sdk);
    }

    /** Makes the running activity, with the login and video answers this late, and starts it. */
    public static HostActivity install(int loginDelayMs, int videoDelayMs) {
        HostChannelSdk sdk = new HostChannelSdk();
        sdk.loginDelayMs = loginDelayMs;
        sdk.videoDelayMs = videoDelayMs;
        HostActivity activity = new HostActivity(sdk);
        GamePlayer.currentActivity = activity;
        activity.bridge.start();
        return activity;
    }

    public void setLogRequests(boolean on) {
        logRequests = on;
    }

    public HostChannelSdk sdk() {
        return sdk;
    }

    // [The game's calls]

    public void ReciveMessageFromKaleo(int type, String msg) {
        check("ReciveMessageFromKaleo");
        synchronized (this) {
            requests.add(type + "|" + msg);
        }
        if (logRequests) System.err.println("host activity: request " + type + " \"" + msg + "\"");
        bridge.onGameMessage(type, msg);
    }

    public boolean getVideoFlag() {
        query("getVideoFlag");
        return bridge.getVideoFlag();
    }

    public boolean getIntersFlag() {
        query("getIntersFlag");
        return bridge.getIntersFlag();
    }

    public boolean getBigNativeFlag() {
        query("getBigNativeFlag");
        return bridge.getBigNativeFlag();
    }

    public boolean getNativeIntersFlag() {
        query("getNativeIntersFlag");
        return bridge.getNativeIntersFlag();
    }

    public boolean isSupportExit() {
        query("isSupportExit");
        return bridge.isSupportExit();
    }

    public void runOnUiThread(Runnable action) {
        uiThread.execute(action);
    }

    // [Watching and steering it]

    /** Each request as "type|msg", one a line, in order. */
    public synchronized String requests() {
        return String.join("\n", requests);
    }

    /** The flag methods called, one a line, in order. */
    public synchronized String flagQueries() {
        return String.join("\n", flagQueries);
    }

    public synchronized void clearRecord() {
        requests.clear();
        flagQueries.clear();
    }

    /** Every later call of {@code method} throws an IllegalStateException with this text. */
    public void failCalls(String method, String text) {
        failures.put(method, text);
    }

    public void clearFailures() {
        failures.clear();
    }

    /** Waits for the SDK's answers and the UI thread's work due so far; false on timeout. */
    public boolean awaitIdle(int timeoutMs) {
        if (!sdk.awaitIdle(timeoutMs)) return false;
        try {
            Future<?> done = uiThread.submit(() -> {});
            done.get(timeoutMs, TimeUnit.MILLISECONDS);
            return true;
        } catch (Exception e) {
            return false;
        }
    }

    private void check(String method) {
        String text = failures.get(method);
        if (text != null) throw new IllegalStateException(text);
    }

    private void query(String method) {
        check(method);
        synchronized (this) {
            flagQueries.add(method);
        }
    }
}

package org.crowdrun.test;

import java.lang.ref.WeakReference;
import java.util.concurrent.Callable;
import org.crowdrun.player.GamePlayer;

/** What the JVM tests ask of the Java side beyond the activity: odd callers and odd values. */
public final class JniTestHooks {
    private static WeakReference<Object> tracked = new WeakReference<>(null);

    private JniTestHooks() {}

    // [Activities]

    /** An activity with none of the methods the game calls. */
    public static void installBareActivity() {
        GamePlayer.currentActivity = new Object();
    }

    public static void removeActivity() {
        GamePlayer.currentActivity = null;
    }

    // [Messages for the game]

    public static void sendNullText() {
        GamePlayer.SendMessage("BrisaReceive", "recieveMessageFromAndroid", null);
    }

    /** Sends from a Java thread of its own and waits for that thread to end. */
    public static void sendFromJavaThread(String text) throws InterruptedException {
        Thread t =
                new Thread(
                        () -> GamePlayer.SendMessage("BrisaReceive", "recieveMessageFromAndroid", text),
                        "sdk-callback");
        t.start();
        t.join();
    }

    // [Values both ways]

    public static int twice(int x) {
        return 2 * x;
    }

    public static long twice(long x) {
        return 2 * x;
    }

    public static double half(double x) {
        return x / 2;
    }

    public static float half(float x) {
        return x / 2;
    }

    public static boolean not(boolean b) {
        return !b;
    }

    public static String describe(String s) {
        return "String:" + s;
    }

    public static String describe(Object o) {
        return "Object:" + o;
    }

    public static String echo(String s) {
        return s;
    }

    /** Code units, so the test sees what Java got, not what came back. */
    public static int length(String s) {
        return s.length();
    }

    public static String nothing() {
        return null;
    }

    public static char letter() {
        return 'A';
    }

    public static void fail(String why) {
        throw new IllegalArgumentException(why);
    }

    public static final int ANSWER = 42;
    public static String greeting = "你好";

    // [Objects and references]

    public static Object track(Object o) {
        tracked = new WeakReference<>(o);
        return o;
    }

    /** True once the tracked object is gone: nothing native holds a reference to it any more. */
    public static boolean trackedCollected() throws InterruptedException {
        for (int i = 0; i < 50 && tracked.get() != null; i++) {
            System.gc();
            Thread.sleep(10);
        }
        return tracked.get() == null;
    }

    public static String threadName() {
        return Thread.currentThread().getName() + (Thread.currentThread().isDaemon() ? "/daemon" : "");
    }

    // [Proxies]

    /** Runs the proxy on a Java thread, as the UI thread would, and waits for it. */
    public static String runOnJavaThread(Runnable r) throws InterruptedException {
        final String[] error = {""};
        Thread t =
                new Thread(
                        () -> {
                            try {
                                r.run();
                            } catch (RuntimeException e) {
                                error[0] = e.toString();
                            }
                        },
                        "android-ui");
        t.start();
        t.join();
        return error[0];
    }

    public static Object callIt(Callable<?> c) throws Exception {
        return c.call();
    }

    public interface Adder {
        int add(int a, String b);
    }

    public static int useAdder(Adder a) {
        return a.add(40, "2");
    }
}
